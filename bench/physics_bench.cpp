// Physics step cost: 2,000 dynamic boxes and 500 small spheres falling onto a ground and a few
// static structures, stepped through our world (frame loop, sync, trigger gathering, write-back)
// and, side by side, the same bodies in a bare Bullet world. The awake cases build the scene and
// time the first 250 steps of 0.02 s from the drop, while the pile falls and tumbles (every body
// is awake through them, and a stacked pile like this one never settles: its spheres keep
// rolling); the figure is the median step. The settled cases lay the same 2,500 bodies side by
// side on the ground instead and step them until every body sleeps (their "awake_bodies"
// counter says so): a settled step, a range-sensor refresh among them, and 20 trigger volumes
// among them.
//
//   build/bench/physics_bench [--benchmark_repetitions=3]

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {

constexpr int BOXES = 2000;
constexpr int SPHERES = 500;
constexpr int STEPS = 250;
constexpr float STEP = 0.02f;

struct Placement {
  engine::Vector3 position;
  bool sphere;
};

// The same bodies for both worlds: a 20 × 20 grid of boxes five layers high, spheres above.
std::vector<Placement> Bodies() {
  std::vector<Placement> out;
  for (int i = 0; i < BOXES; ++i) {
    int x = i % 20, z = (i / 20) % 20, y = i / 400;
    out.push_back({{(x - 10) * 0.8f + (y % 2) * 0.2f, 1.0f + y * 0.8f, (z - 10) * 0.8f}, false});
  }
  for (int i = 0; i < SPHERES; ++i) {
    int x = i % 25, z = (i / 25) % 20;
    out.push_back({{(x - 12) * 0.6f, 6.0f + (i / 500) * 0.5f, (z - 10) * 0.8f}, true});
  }
  return out;
}

struct StaticBox {
  engine::Vector3 position, size;
};
const StaticBox STATICS[] = {
    {{0, -0.5f, 0}, {100, 1, 100}},                                 // ground
    {{0, 1, 0}, {2, 2, 2}},                                         // a block in the middle
    {{-5, 1.5f, -5}, {1, 3, 1}},                                    // pillars
    {{5, 1.5f, 5}, {1, 3, 1}},      {{-5, 0.5f, 5}, {6, 1, 0.5f}},  // a low wall
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double g_oursMedian = 0, g_bareMedian = 0;

template <class F>
double TimeSteps(int steps, F&& step) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    step();
    auto t1 = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return Median(times);
}

void BuildOurs(std::vector<engine::RigidBody*>* bodies = nullptr) {
  using namespace engine;
  for (const StaticBox& s : STATICS) {
    auto* o = SceneObject::Create("Static");
    o->transform().SetPosition(s.position);
    o->AddComponent<BoxCollider>()->SetSize(s.size);
  }
  for (const Placement& p : Bodies()) {
    auto* o = SceneObject::Create(p.sphere ? "Sphere" : "Box");
    o->transform().SetPosition(p.position);
    auto* b = o->AddComponent<RigidBody>();
    if (p.sphere)
      o->AddComponent<SphereCollider>()->SetRadius(0.15f);
    else
      o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    if (bodies) bodies->push_back(b);
  }
}

engine::WorldSettings Settings() {
  engine::WorldSettings s;
  s.fixedFrameTime = STEP;
  s.seedRandom = true;
  return s;
}

// The settled cases share one world, built and stepped until every body sleeps (at most a
// minute of physics time) on first use; `awake` is what is left awake.
struct SettledPile {
  std::unique_ptr<engine::World> world;
  size_t awake = 0;
};
SettledPile g_settled;
SettledPile& Settled() {
  SettledPile& pile = g_settled;
  if (!pile.world) {
    using namespace engine;
    pile.world = std::make_unique<World>(Settings());
    std::vector<RigidBody*> bodies;
    auto* ground = SceneObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
    // A 50 x 50 grid, 0.8 apart: boxes resting on the ground, every fifth place a sphere.
    for (int i = 0; i < BOXES + SPHERES; ++i) {
      const bool sphere = i % 5 == 4;
      auto* o = SceneObject::Create(sphere ? "Sphere" : "Box");
      o->transform().SetPosition(
          {(i % 50 - 25) * 0.8f, sphere ? 0.15f : 0.25f, (i / 50 - 25) * 0.8f});
      bodies.push_back(o->AddComponent<RigidBody>());
      if (sphere)
        o->AddComponent<SphereCollider>()->SetRadius(0.15f);
      else
        o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    }
    auto awake = [&] {
      size_t n = 0;
      for (engine::RigidBody* b : bodies) n += b->IsSleeping() ? 0 : 1;
      return n;
    };
    for (int i = 0; i < 3000 && awake() > 0; i += 50) pile.world->StepFrames(50);
    pile.awake = awake();
  }
  return pile;
}

void BM_AwakePile_Ours(benchmark::State& state) {
  std::vector<double> medians;
  for (auto _ : state) {
    engine::World world(Settings());
    BuildOurs();
    medians.push_back(TimeSteps(STEPS, [&] { world.Step(STEP); }));
  }
  g_oursMedian = Median(medians);
  state.counters["median_step_ms"] = g_oursMedian;
}

void BM_AwakePile_BareBullet(benchmark::State& state) {
  std::vector<double> medians;
  for (auto _ : state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (const StaticBox& s : STATICS) {
      shapes.push_back(
          std::make_unique<btBoxShape>(btVector3(s.size.x, s.size.y, s.size.z) * 0.5f));
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes.back().get());
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                       btVector3(s.position.x, s.position.y, s.position.z)));
      world.addCollisionObject(o.get());
      statics.push_back(std::move(o));
    }
    for (const Placement& p : Bodies()) {
      if (p.sphere)
        shapes.push_back(std::make_unique<btSphereShape>(0.15f));
      else
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.25f, 0.25f, 0.25f)));
      btVector3 inertia;
      shapes.back()->calculateLocalInertia(1, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shapes.back().get(), inertia);
      info.m_startWorldTransform.setIdentity();
      info.m_startWorldTransform.setOrigin(btVector3(p.position.x, p.position.y, p.position.z));
      info.m_friction = 0.6f;
      bodies.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(bodies.back().get());
    }
    medians.push_back(TimeSteps(STEPS, [&] { world.stepSimulation(STEP, 0); }));
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
  }
  g_bareMedian = Median(medians);
  state.counters["median_step_ms"] = g_bareMedian;
}

// One refresh of a sensor (radius 2) among the settled bodies.
void BM_SettledPile_RangeSensorRefresh(benchmark::State& state) {
  SettledPile& pile = Settled();
  const size_t awake = pile.awake;
  auto* o = engine::SceneObject::Create("Sensor");
  o->transform().SetPosition({2, 0.5f, 2});
  auto* sensor = o->AddComponent<engine::RangeSensor>();
  sensor->radius = 2;
  size_t found = 0;
  for (auto _ : state) {
    sensor->Refresh();
    found = sensor->DetectedObjects().size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["objects_found"] = static_cast<double>(found);
  state.counters["awake_bodies"] = static_cast<double>(awake);
  engine::Destroy(o);
  pile.world->FlushDestroyed();
}

// Steps of the settled bodies, with trigger volumes among them (range(0) of them).
void BM_SettledPile_Triggers(benchmark::State& state) {
  SettledPile& pile = Settled();
  engine::World& world = *pile.world;
  const size_t awake = pile.awake;
  std::vector<engine::SceneObject*> triggers;
  for (int i = 0; i < state.range(0); ++i) {
    auto* o = engine::SceneObject::Create("Trigger");
    o->transform().SetPosition({(i % 5 - 2) * 3.0f, 0.5f, (i / 5 - 2) * 3.0f});
    auto* c = o->AddComponent<engine::BoxCollider>();
    c->SetSize({1.5f, 1, 1.5f});
    c->SetTrigger(true);
    triggers.push_back(o);
  }
  world.Step(STEP);
  for (auto _ : state) world.Step(STEP);
  state.counters["pairs"] = static_cast<double>(engine::PhysicsWorld::Of(world).triggerPairCount());
  state.counters["awake_bodies"] = static_cast<double>(awake);
  for (engine::SceneObject* o : triggers) engine::Destroy(o);
  world.FlushDestroyed();
}

BENCHMARK(BM_AwakePile_Ours)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AwakePile_BareBullet)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettledPile_RangeSensorRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettledPile_Triggers)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_bareMedian > 0 && g_oursMedian > 0)
    std::printf(
        "awake pile, median step: ours %.3f ms, bare Bullet %.3f ms, ratio %.3f (goal <= 1.1)\n",
        g_oursMedian, g_bareMedian, g_oursMedian / g_bareMedian);
  g_settled.world.reset();
  benchmark::Shutdown();
  return 0;
}
