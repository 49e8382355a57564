#include "apps/bricktown/bench.h"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "apps/bricktown/game_setup.h"
#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/physics/bare_bullet.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "foundation/base/math/layers.h"
#include "foundation/base/math/scene_extensions.h"
#include "game/shared/level.h"
#include "game/structures/brick.h"

namespace bricktown {
namespace {

constexpr const char* BENCH_SCENE =
    "Stress";  // the main scene with the stress level as its only level
constexpr const char* STRESS_TEMPLATE = "templates/levels/stress.template.json";
constexpr int SCALE_SIZES[] = {500, 2000, 8000, 16000};
constexpr int SCALE_MAX_AWAKE_FRAMES = 1200;  // a pile still awake after 20 s is reported as such
constexpr int SCALE_SETTLED_FRAMES = 120;
constexpr int LOAD_FRAME_LIMIT = 120;  // frames the scene may take to put its level up

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// The benchmark's saves go to an empty folder of its own, removed at the end: the player's save
// is read once for the summary line and never written, although the stress level's player picks
// up coins.
class ScratchSaves {
 public:
  ScratchSaves() : player_(engine::Application::PersistentDataPath()) {
    folder_ =
        std::filesystem::temp_directory_path() / ("bricktown-bench-" + std::to_string(::getpid()));
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_, ignored);
    engine::Application::SetPersistentDataPath(folder_.string());
  }
  ~ScratchSaves() {
    engine::Application::SetPersistentDataPath(player_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& player() const { return player_; }

 private:
  std::string player_;
  std::filesystem::path folder_;
};

engine::WorldSettings BenchSettings(const Options& options) {
  engine::WorldSettings settings = MakeSettings(options);
  settings.fixedFrameTime = 1.0f / 60.0f;
  settings.seedRandom = true;
  settings.seed = options.seed.value_or(1);
  return settings;
}

// The dynamic bodies of the world, asked between frames (outside the timings) whether any is
// awake: a frame is an awake one when something was awake as it began.
class Wakefulness {
 public:
  void Collect(engine::World& world) {
    bodies_.clear();
    for (engine::RigidBody* b : world.FindAll<engine::RigidBody>())
      if (!b->isKinematic()) bodies_.emplace_back(b);
  }
  bool AnyAwake() const {
    for (const auto& ref : bodies_)
      if (engine::RigidBody* b = ref.Get();
          b && b->IsInWorld() && !b->isKinematic() && !b->IsSleeping())
        return true;
    return false;
  }
  size_t size() const { return bodies_.size(); }

 private:
  std::vector<engine::Ref<engine::RigidBody>> bodies_;
};

// The frames of one phase (awake or settled) and the physics steps taken in them.
struct Phase {
  std::vector<double> frame, physics, scripts, tweens, other;
  std::vector<double> physicsPerStep;  // frames that took exactly one physics step
  std::vector<double> bulletPerStep;   // the same frames: Bullet's own step inside ours
  std::vector<double> enginePerStep;   // the same frames: the rest of our step
  int steps = 0;
  size_t mostBodiesRead = 0;  // the most bodies one step's sync read the transforms of
  void Add(const engine::FrameTimings& t, int stepsTaken, double bullet) {
    frame.push_back(t.total);
    physics.push_back(t.physics);
    scripts.push_back(t.scripts);
    tweens.push_back(t.tweens);
    other.push_back(t.input + t.cleanup + t.render);
    if (stepsTaken == 1) {
      physicsPerStep.push_back(t.physics);
      bulletPerStep.push_back(bullet);
      enginePerStep.push_back(t.physics - bullet);
    }
    steps += stepsTaken;
  }
  // The engine's part of a physics step (all but Bullet's own step): the median.
  double EnginePerStep() const { return Percentile(enginePerStep, 0.5); }
  size_t frames() const { return frame.size(); }
};

struct Stepper {
  engine::World& world;
  engine::PhysicsWorld& physics;
  int Frame(Phase& phase) {
    const uint64_t before = physics.stepCount();
    const double bullet = physics.bulletSeconds();
    world.Step();
    const int steps = static_cast<int>(physics.stepCount() - before);
    phase.Add(world.clock().lastFrameTimings, steps, physics.bulletSeconds() - bullet);
    if (steps > 0) phase.mostBodiesRead = std::max(phase.mostBodiesRead, physics.syncedBodyCount());
    return steps;
  }
};

// Bare Bullet stepping its copy of the world's bodies as many steps as the world's last frame
// took, between frames (outside the frame's timings): the two step in turn, at the same times
// and with the same work between steps, so that a slower stretch of the machine slows both. The
// step times go on `times`.
void StepBare(engine::BareBulletCopy& bare, int steps, float step, std::vector<double>& times) {
  for (int i = 0; i < steps; ++i) {
    auto t0 = Clock::now();
    bare.Step(step);
    times.push_back(SecondsSince(t0));
  }
}

// Loads the bench scene and steps until its level stands and a physics step has run with it (so
// every body is in the world): the load's wall time.
engine::SceneObject* LoadBenchScene(engine::World& world, std::ostream& err, double* loadSeconds) {
  auto t0 = Clock::now();
  try {
    world.LoadScene(BENCH_SCENE);
  } catch (const engine::ContentError& e) {
    err << "bricktown: cannot load the bench scene: " << e.what() << "\n";
    return nullptr;
  }
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
  for (int i = 0; i < LOAD_FRAME_LIMIT; ++i) {
    const uint64_t steps = physics.stepCount();
    world.Step();
    if (!ContentFailure(world).empty()) {
      err << "bricktown: cannot build the bench scene: " << ContentFailure(world) << "\n";
      return nullptr;
    }
    if (Level* level = world.FindFirst<Level>(); level && physics.stepCount() > steps) {
      *loadSeconds = SecondsSince(t0);
      return &level->sceneObject();
    }
  }
  err << "bricktown: the bench scene put up no level within " << LOAD_FRAME_LIMIT << " frames\n";
  return nullptr;
}

std::string Ms(double seconds, int precision = 3) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(precision) << seconds * 1000.0;
  return s.str();
}

void PrintPhase(std::ostream& out, const char* name, const Phase& p) {
  out << "  " << std::left << std::setw(8) << name << std::right << std::setw(6) << p.frames()
      << " frames";
  if (p.frames() == 0) {
    out << "\n";
    return;
  }
  out << ", " << std::setw(5) << p.steps << " steps   frame median " << std::setw(7)
      << Ms(Percentile(p.frame, 0.5)) << " p99 " << std::setw(7) << Ms(Percentile(p.frame, 0.99))
      << "   physics " << std::setw(7) << Ms(Percentile(p.physics, 0.5)) << "   scripts "
      << std::setw(7) << Ms(Percentile(p.scripts, 0.5)) << "   tweens " << std::setw(6)
      << Ms(Percentile(p.tweens, 0.5)) << "   other " << std::setw(6)
      << Ms(Percentile(p.other, 0.5)) << " ms\n";
}

size_t CountBricks(engine::SceneObject& level) {
  return level.GetComponentsInChildren<Brick>(false).size();
}

// ---- the scaling run ----------------------------------------------------------------------------

const char* const BRICK_KINDS[] = {"red_cube",  "red_long",   "yellow_cube", "yellow_long",
                                   "blue_long", "blue_plank", "crystal_cube"};
constexpr float SCALE_SPACING = 1.6f;   // as the stress level lays its bricks
constexpr float SCALE_FIELD_Z = 60.0f;  // the field starts beyond the level's far rim

// The level's own loose bricks go, and `count` bricks are laid in a square grid on a ground of
// their own beyond the level, as direct children of the level (where the game keeps loose
// bricks), dynamic and on the brick layer as the stress level has them.
void LayBricks(engine::World& world, engine::SceneObject& level, int count) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const float width = side * SCALE_SPACING;
  auto* ground = engine::SceneObject::Create("ScaleGround", &level);
  ground->transform().SetPosition({0, -0.5f, SCALE_FIELD_Z + width * 0.5f});
  ground->AddComponent<engine::BoxCollider>()->SetSize({width + 4, 1, width + 4});
  std::vector<engine::SceneObject*> fabs;
  for (const char* kind : BRICK_KINDS)
    fabs.push_back(
        world.content().LoadTemplate(std::string("templates/bricks/") + kind + ".template.json"));
  for (int i = 0; i < count; ++i) {
    const float x = -width * 0.5f + (static_cast<float>(i % side) + 0.5f) * SCALE_SPACING;
    const float z = SCALE_FIELD_Z + (static_cast<float>(i / side) + 0.5f) * SCALE_SPACING;
    auto* o =
        engine::Instantiate(*fabs[static_cast<size_t>(i) % fabs.size()],
                            engine::Vector3{x, 0.3f, z}, engine::Quaternion::Identity(), &level);
    Kavel::Base::TransformExtensions::SetLayerRecursive(o->transform(), Kavel::Base::Layers::Brick);
    if (auto* body = o->GetComponent<engine::RigidBody>()) body->SetKinematic(false);
  }
}

void RemoveLevelBricks(engine::World& world, engine::SceneObject& level) {
  for (Brick* b : level.GetComponentsInChildren<Brick>(true))
    if (b->sceneObject().parent() == &level) engine::Destroy(&b->sceneObject());
  world.Step();  // the destruction lands at the frame's end
}

struct ScaleResult {
  int bricks = 0;
  size_t bodies = 1;
  double load = 0, unload = 0;
  Phase awake, settled;
  std::vector<double> bare;
  bool settledInTime = false;
};

bool RunScale(const Options& options, int bricks, ScaleResult& r, std::ostream& err) {
  engine::World world(BenchSettings(options));
  world.input().SetScreenSize(
      {static_cast<float>(options.width), static_cast<float>(options.height)});
  engine::RenderSystem::Of(world).autoRender = false;
  double sceneLoad = 0;
  engine::SceneObject* level = LoadBenchScene(world, err, &sceneLoad);
  if (!level) return false;
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
  // Bare Bullet goes through what the world goes through: the level's own bricks come in, stay
  // for the same steps and leave before the grid is laid.
  engine::BareBulletCopy bare(physics);
  const uint64_t withLevelBricks = physics.stepCount();
  RemoveLevelBricks(world, *level);
  for (uint64_t i = withLevelBricks; i < physics.stepCount(); ++i)
    bare.Step(world.clock().physicsStep);
  r.bricks = bricks;
  // The load: laying the bricks, and the frame of the physics step that takes them in.
  auto t0 = Clock::now();
  try {
    LayBricks(world, *level, bricks);
  } catch (const engine::ContentError& e) {
    err << "bricktown: cannot lay the bricks: " << e.what() << "\n";
    return false;
  }
  for (uint64_t steps = physics.stepCount(); physics.stepCount() == steps;) world.Step();
  r.load = SecondsSince(t0);

  bare.Follow(physics);
  r.bodies = std::max<size_t>(physics.bodyCount(), 1);
  Wakefulness watch;
  watch.Collect(world);
  Stepper stepper{world, physics};
  int frames = 0;
  const float step = world.clock().physicsStep;
  while (watch.AnyAwake() && frames < SCALE_MAX_AWAKE_FRAMES) {
    StepBare(bare, stepper.Frame(r.awake), step, r.bare);
    ++frames;
  }
  r.settledInTime = !watch.AnyAwake();
  for (int i = 0; i < SCALE_SETTLED_FRAMES; ++i) {
    if (watch.AnyAwake())
      StepBare(bare, stepper.Frame(r.awake), step, r.bare);
    else
      stepper.Frame(r.settled);
  }
  // The unload: the bricks torn down, up to the physics step that no longer has them.
  t0 = Clock::now();
  RemoveLevelBricks(world, *level);
  for (uint64_t steps = physics.stepCount(); physics.stepCount() == steps;) world.Step();
  r.unload = SecondsSince(t0);
  return true;
}

}  // namespace

int RunBenchScale(const Options& options, std::ostream& out, std::ostream& err);

int RunBench(const Options& options, std::ostream& out, std::ostream& err) {
  if (options.benchScale) return RunBenchScale(options, out, err);
  const int frames = options.frames ? std::max(1, *options.frames) : DEFAULT_BENCH_FRAMES;
  std::string saveProblem;
  SaveData100 saved;
  Phase awake, settled;
  std::vector<double> bare;
  size_t bodies = 0, bricks = 0;
  double loadSeconds = 0;
  uint64_t frameCount = 0;
  double gameTime = 0;
  {
    ScratchSaves saves;
    saved = ReadSavedProgress(saves.player(), &saveProblem);
    engine::World world(BenchSettings(options));
    world.input().SetScreenSize(
        {static_cast<float>(options.width), static_cast<float>(options.height)});
    engine::RenderSystem::Of(world).autoRender = false;  // headless: nothing is drawn
    engine::SceneObject* level = LoadBenchScene(world, err, &loadSeconds);
    if (!level) return 1;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(world);
    bodies = physics.bodyCount();
    bricks = CountBricks(*level);
    // Bare Bullet gets the bodies as the level put them, before its first awake frame.
    engine::BareBulletCopy copy(physics);
    Wakefulness watch;
    watch.Collect(world);
    Stepper stepper{world, physics};
    while (world.clock().frameCount < static_cast<uint64_t>(frames)) {
      if (watch.AnyAwake())
        StepBare(copy, stepper.Frame(awake), world.clock().physicsStep, bare);
      else
        stepper.Frame(settled);
    }
    frameCount = world.clock().frameCount;
    gameTime = world.clock().gameTime;
  }

  unsigned cores = std::thread::hardware_concurrency();
  out << "bench: scene " << BENCH_SCENE << " (" << STRESS_TEMPLATE << "), " << bricks << " bricks, "
      << bodies << " bodies; " << frames
      << " frames of 1/60 s from the first (the first puts the level up), " << cores
      << " cores, one thread\n";
  out << "  load     " << Ms(loadSeconds, 1)
      << " ms (the scene, its level and their first physics step)\n";
  PrintPhase(out, "awake", awake);
  PrintPhase(out, "settled", settled);
  if (!bare.empty() && !awake.physicsPerStep.empty()) {
    const double ours = Percentile(awake.physicsPerStep, 0.5), base = Percentile(bare, 0.5);
    out << "  awake physics step median " << Ms(ours) << " ms; bare Bullet on the same bodies "
        << Ms(base) << " ms; ratio " << std::fixed << std::setprecision(3)
        << (base > 0 ? ours / base : 0.0) << "\n";
    const double inside = Percentile(awake.bulletPerStep, 0.5);
    out << "  inside ours: Bullet's step " << Ms(inside) << " ms, ours / it "
        << std::setprecision(3) << (inside > 0 ? ours / inside : 0.0) << "; the engine around it "
        << std::setprecision(3)
        << awake.EnginePerStep() * 1e6 / static_cast<double>(std::max<size_t>(bodies, 1))
        << " us per body per step\n";
  } else {
    out << "  no awake frame: no ratio to bare Bullet\n";
  }
  out << "  (render: not drawn headless)\n";
  if (!saveProblem.empty()) err << "bricktown: " << saveProblem << "\n";
  // As after every headless run: what the save game holds at the end, which the benchmark left
  // as it was.
  out << "level=" << saved.level << " coins=" << saved.coins << " frames=" << frameCount
      << " time=" << std::fixed << std::setprecision(2) << gameTime << "\n";
  return 0;
}

int RunBenchScale(const Options& options, std::ostream& out, std::ostream& err) {
  ScratchSaves saves;
  unsigned cores = std::thread::hardware_concurrency();
  out << "bench-scale: scene " << BENCH_SCENE
      << " with its loose bricks replaced by N laid in a grid on a ground of "
      << "their own; " << cores
      << " cores, one thread. Per brick: load (laying them and the first step), unload (tearing "
      << "them down and the next step), awake physics step, settled frame; ours / bare Bullet on "
      << "the same bodies while awake\n";
  out << "  bricks   load ms  us/brick  unload ms  us/brick | awake steps  physics ms  us/brick   "
         "bare ms   ratio  "
         "inside  engine us/body | "
         "settled frame ms  us/brick  physics ms  us/brick  (Bullet ms)  bodies read/step\n";
  for (int n : SCALE_SIZES) {
    ScaleResult r;
    if (!RunScale(options, n, r, err)) return 1;
    const double awakeStep = Percentile(r.awake.physicsPerStep, 0.5),
                 bareStep = Percentile(r.bare, 0.5);
    const double inside = Percentile(r.awake.bulletPerStep, 0.5);
    const double settledFrame = Percentile(r.settled.frame, 0.5),
                 settledPhysics = Percentile(r.settled.physics, 0.5);
    out << std::fixed << "  " << std::setw(6) << n << "  " << std::setw(8) << Ms(r.load, 1) << "  "
        << std::setw(8) << std::setprecision(3) << r.load * 1e6 / n << "  " << std::setw(9)
        << Ms(r.unload, 1) << "  " << std::setw(8) << r.unload * 1e6 / n << " | " << std::setw(11)
        << r.awake.steps << "  " << std::setw(10) << Ms(awakeStep) << "  " << std::setw(8)
        << std::setprecision(3) << awakeStep * 1e6 / n << "  " << std::setw(8) << Ms(bareStep)
        << "  " << std::setw(6) << std::setprecision(3)
        << (bareStep > 0 ? awakeStep / bareStep : 0.0) << "  " << std::setw(6)
        << (inside > 0 ? awakeStep / inside : 0.0) << "  " << std::setw(14)
        << r.awake.EnginePerStep() * 1e6 / static_cast<double>(r.bodies) << " | " << std::setw(16)
        << Ms(settledFrame) << "  " << std::setw(8) << std::setprecision(4)
        << settledFrame * 1e6 / n << "   " << std::setw(9) << Ms(settledPhysics) << "  "
        << std::setw(8) << std::setprecision(4) << settledPhysics * 1e6 / n << "  ("
        << Ms(Percentile(r.settled.bulletPerStep, 0.5)) << ")  " << std::setw(16)
        << r.settled.mostBodiesRead << (r.settledInTime ? "" : "   (still awake after the limit)")
        << "\n";
  }
  return 0;
}

}  // namespace bricktown
