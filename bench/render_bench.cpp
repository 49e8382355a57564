// 2,000 bricks of 6 types (2 meshes × 3 colours) on a ground with a shadow-casting light, drawn
// headless at 1280×720. Reports the frame's draw calls; the time is one whole frame including
// the read-back that makes the GPU finish.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/platform/headless_graphics.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"

namespace {

void BM_BrickScene(benchmark::State& state) {
  auto& gl = engine::HeadlessGraphics::Shared();
  if (!gl.running()) {
    state.SkipWithError(("headless GL cannot start: " + gl.error()).c_str());
    return;
  }
  engine::World world;
  auto& render = engine::RenderSystem::Of(world);
  render.autoRender = false;
  auto* cam = engine::SceneObject::Create("Camera");
  cam->transform().SetPosition({0, 22, -30});
  cam->transform().LookAt({0, 0, 0});
  cam->AddComponent<engine::Camera>();
  auto* sun = engine::SceneObject::Create("Sun");
  sun->transform().SetRotation(engine::Quaternion::Euler(50, 60, 0));
  sun->AddComponent<engine::Light>();
  auto* ground = engine::SceneObject::Create("Ground");
  ground->transform().SetLocalScale({60, 1, 60});
  ground->AddComponent<engine::MeshFilter>()->primitive = engine::PrimitiveShape::Plane;
  ground->AddComponent<engine::MeshRenderer>();

  engine::Mesh* meshes[2];
  for (int m = 0; m < 2; ++m) {
    meshes[m] = world.content().CreateAsset<engine::Mesh>();
    engine::Mesh::BuildBox(*meshes[m], m == 0 ? engine::Vector3{1, 0.5f, 0.5f} : engine::Vector3{0.5f, 0.5f, 0.5f});
  }
  const engine::Color colours[3] = {{0.9f, 0.25f, 0.2f, 1}, {0.25f, 0.45f, 0.9f, 1}, {0.95f, 0.8f, 0.3f, 1}};
  engine::Material* materials[3];
  for (int c = 0; c < 3; ++c) {
    materials[c] = world.content().CreateAsset<engine::Material>();
    materials[c]->color = colours[c];
  }
  for (int i = 0; i < 2000; ++i) {
    auto* b = engine::SceneObject::Create("Brick");
    int type = i % 6;
    b->transform().SetPosition({(i % 20) * 1.2f - 12, 0.25f + (i / 400) * 0.5f, ((i / 20) % 20) * 1.2f - 12});
    b->AddComponent<engine::MeshFilter>()->mesh = meshes[type % 2];
    b->AddComponent<engine::MeshRenderer>()->sharedMaterial = materials[type / 2];
  }
  world.Step();
  for (auto _ : state) {
    engine::Image frame = render.Capture(1280, 720);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.counters["draw_calls"] = render.stats().drawCalls;
  state.counters["bricks"] = 2000;
}
BENCHMARK(BM_BrickScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
