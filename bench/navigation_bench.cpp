// Navigation cost on a 100 × 100 field with 80 box obstacles (fixed seed): building the mesh;
// one crowd step of 200 agents walking between random points (each agent that arrives is sent
// to a new point, outside the timing); and path queries between random points. Then the mesh
// of the kit showcase's real scene (content/scenes/KitDemo.scene.json), built as it starts.
//
//   taskset -c 2 build/bench/navigation_bench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "engine/camera/impulse.h"
#include "engine/core/application.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_types.h"
#include "kit/kit.h"

#include "engine/core/world.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"

namespace {

constexpr float HALF = 50;
constexpr int OBSTACLES = 80;
constexpr int AGENTS = 200;

void Field(engine::World& world) {
  (void)world;
  auto* ground = engine::SceneObject::Create("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->SetSize({2 * HALF, 1, 2 * HALF});
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-HALF + 4, HALF - 4), size(1, 5);
  for (int i = 0; i < OBSTACLES; ++i) {
    auto* box = engine::SceneObject::Create("Obstacle");
    box->transform().SetPosition({place(random), 1, place(random)});
    box->AddComponent<engine::BoxCollider>()->SetSize({size(random), 2, size(random)});
  }
}

engine::NavigationParameters Parameters() {
  engine::NavigationParameters p;
  p.maxAgents = 256;
  return p;
}

engine::Vector3 RandomPoint(std::mt19937& random) {
  std::uniform_real_distribution<float> place(-HALF + 1, HALF - 1);
  return {place(random), 0, place(random)};
}

void BM_BuildField(benchmark::State& state) {
  engine::World world;
  Field(world);
  auto& mesh = engine::NavigationMesh::Of(world);
  for (auto _ : state) benchmark::DoNotOptimize(mesh.Build(Parameters()));
  state.counters["polygons"] = mesh.polygonCount();
}
BENCHMARK(BM_BuildField)->Unit(benchmark::kMillisecond);

void BM_Crowd200(benchmark::State& state) {
  engine::World world;
  Field(world);
  auto& mesh = engine::NavigationMesh::Of(world);
  if (!mesh.Build(Parameters())) {
    state.SkipWithError("no mesh");
    return;
  }
  std::mt19937 random(11);
  std::vector<engine::PathAgent*> agents;
  for (int i = 0; i < AGENTS; ++i) {
    auto* o = engine::SceneObject::Create("Agent");
    o->transform().SetPosition(RandomPoint(random));
    auto* agent = o->AddComponent<engine::PathAgent>();
    agent->SetDestination(RandomPoint(random));
    agents.push_back(agent);
  }
  for (int i = 0; i < 60; ++i) mesh.AdvanceCrowd(1.0f / 60);  // past the first plans
  for (auto _ : state) {
    mesh.AdvanceCrowd(1.0f / 60);
    state.PauseTiming();
    for (auto* agent : agents)
      if (agent->remainingDistance() < 0.5f) agent->SetDestination(RandomPoint(random));
    state.ResumeTiming();
  }
  state.counters["agents_on_mesh"] = static_cast<double>(mesh.agentCount());
}
BENCHMARK(BM_Crowd200)->Unit(benchmark::kMicrosecond);

void BM_PathQuery(benchmark::State& state) {
  engine::World world;
  Field(world);
  auto& mesh = engine::NavigationMesh::Of(world);
  mesh.Build(Parameters());
  std::mt19937 random(13);
  std::vector<engine::Vector3> corners;
  for (auto _ : state) {
    engine::Vector3 from = RandomPoint(random), to = RandomPoint(random);
    benchmark::DoNotOptimize(mesh.FindPath(from, to, corners));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond);

// The showcase's navigation surface builds its mesh from the scene's ground as it starts; this
// is that build again, on the loaded scene.
void BM_BuildKitDemo(benchmark::State& state) {
  engine::WorldSettings settings;
  settings.contentRoot = BRICKTOWN_CONTENT_DIR;
  engine::World world(settings);
  engine::RegisterRenderTypes();
  engine::RegisterCameraTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterUiTypes();
  Stackyard::RegisterKitTypes();
  // The scene's save manager reads and writes its file here, not in the user's data folder.
  std::filesystem::path data = std::filesystem::temp_directory_path() / "navigation_bench_kitdemo";
  std::filesystem::create_directories(data);
  engine::Application::SetPersistentDataPath(data.string());
  world.LoadScene("KitDemo");
  world.Step();
  auto* surface = world.FindFirst<engine::NavigationSurface>();
  if (!surface || !engine::NavigationMesh::Of(world).IsBuilt()) {
    state.SkipWithError("KitDemo has no navigation surface, or its mesh was not built");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(surface->Build());
  state.counters["polygons"] = engine::NavigationMesh::Of(world).polygonCount();
}
BENCHMARK(BM_BuildKitDemo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
