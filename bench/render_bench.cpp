// Headless frames; each reports the frame's draw calls, and the time is one whole frame including
// the read-back that makes the GPU finish. On Mesa's software rasterizer the pixels are drawn on
// the CPU too: for one core's figures, keep its drawing on the calling thread,
//   LP_NUM_THREADS=0 taskset -c 3 build/bench/render_bench
//   BrickScene  1280×720: 2,000 bricks of 6 types (2 meshes × 3 colours) on a ground with a
//               shadow-casting light
//   LabelScene  640×360, no shadows, so that drawing the pixels weighs less than handing them
//               over: a town of 200 price tags (a backing panel, an icon and a price each, the way
//               huts show their costs) under a screen UI of 40 counters (a panel, an icon and a
//               label)
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/platform/headless_graphics.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/screen_image.h"

namespace {

// Headless GL's shared context, or the benchmark skipped when it cannot start.
bool GraphicsRunning(benchmark::State& state) {
  auto& gl = engine::HeadlessGraphics::Shared();
  if (!gl.running()) state.SkipWithError(("headless GL cannot start: " + gl.error()).c_str());
  return gl.running();
}

// A camera at `eye` looking at the origin over a 60 x 60 ground; the world draws only when asked.
engine::RenderSystem& SceneToDraw(engine::World& world, engine::Vector3 eye) {
  auto& render = engine::RenderSystem::Of(world);
  render.autoRender = false;
  auto* cam = engine::SceneObject::Create("Camera");
  cam->transform().SetPosition(eye);
  cam->transform().LookAt({0, 0, 0});
  cam->AddComponent<engine::Camera>();
  auto* ground = engine::SceneObject::Create("Ground");
  ground->transform().SetLocalScale({60, 1, 60});
  ground->AddComponent<engine::MeshFilter>()->primitive = engine::PrimitiveShape::Plane;
  ground->AddComponent<engine::MeshRenderer>();
  return render;
}

void BM_BrickScene(benchmark::State& state) {
  if (!GraphicsRunning(state)) return;
  engine::World world;
  auto& render = SceneToDraw(world, {0, 22, -30});
  auto* sun = engine::SceneObject::Create("Sun");
  sun->transform().SetRotation(engine::Quaternion::Euler(50, 60, 0));
  sun->AddComponent<engine::Light>();

  engine::Mesh* meshes[2];
  for (int m = 0; m < 2; ++m) {
    meshes[m] = world.content().CreateAsset<engine::Mesh>();
    engine::Mesh::BuildBox(
        *meshes[m], m == 0 ? engine::Vector3{1, 0.5f, 0.5f} : engine::Vector3{0.5f, 0.5f, 0.5f});
  }
  const engine::Color colours[3] = {
      {0.9f, 0.25f, 0.2f, 1}, {0.25f, 0.45f, 0.9f, 1}, {0.95f, 0.8f, 0.3f, 1}};
  engine::Material* materials[3];
  for (int c = 0; c < 3; ++c) {
    materials[c] = world.content().CreateAsset<engine::Material>();
    materials[c]->color = colours[c];
  }
  for (int i = 0; i < 2000; ++i) {
    auto* b = engine::SceneObject::Create("Brick");
    int type = i % 6;
    b->transform().SetPosition(
        {(i % 20) * 1.2f - 12, 0.25f + (i / 400) * 0.5f, ((i / 20) % 20) * 1.2f - 12});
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

void BM_LabelScene(benchmark::State& state) {
  if (!GraphicsRunning(state)) return;
  engine::World world;
  auto& render = SceneToDraw(world, {0, 26, -34});

  const engine::SpriteShape icons[] = {engine::SpriteShape::Circle, engine::SpriteShape::Check,
                                       engine::SpriteShape::Ring};
  for (int i = 0; i < 200; ++i) {
    auto* tag = engine::SceneObject::Create("Tag");
    tag->transform().SetPosition({(i % 20) * 2.4f - 23, 1.5f, (i / 20) * 2.4f - 11});
    auto* panel = engine::SceneObject::Create("Panel", tag);
    auto* back = panel->AddComponent<engine::SpriteRenderer>();
    back->color = {0.1f, 0.1f, 0.15f, 0.8f};
    back->size = {2, 1};
    back->faceCamera = true;
    auto* icon = engine::SceneObject::Create("Icon", tag);
    icon->transform().SetLocalPosition({-0.6f, 0, -0.01f});
    auto* sprite = icon->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::Sprite::BuiltIn(icons[i % 3]);
    sprite->size = {0.6f, 0.6f};
    sprite->faceCamera = true;
    auto* price = engine::SceneObject::Create("Price", tag);
    price->transform().SetLocalPosition({0.3f, 0, -0.01f});
    auto* text = price->AddComponent<engine::TextRenderer>();
    text->text = std::to_string(25 * (i + 1));
    text->size = 0.6f;
    text->faceCamera = true;
  }

  auto* canvas = engine::SceneObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  for (int i = 0; i < 40; ++i) {
    auto* counter = engine::SceneObject::Create("Counter", canvas);
    auto* layout = counter->AddComponent<engine::RectLayout>();
    layout->anchorMin = layout->anchorMax = {(i % 8) / 8.0f + 0.0625f, 1 - (i / 8) * 0.06f - 0.04f};
    layout->size = {220, 56};
    counter->AddComponent<engine::ScreenImage>()->color = {0, 0, 0, 0.5f};
    auto* icon = engine::SceneObject::Create("Icon", counter);
    auto* iconLayout = icon->AddComponent<engine::RectLayout>();
    iconLayout->anchorMin = iconLayout->anchorMax = {0, 0.5f};
    iconLayout->size = {48, 48};
    icon->transform().SetLocalPosition({30, 0, 0});
    icon->AddComponent<engine::ScreenImage>()->sprite =
        engine::Sprite::BuiltIn(engine::SpriteShape::Circle);
    auto* labelObject = engine::SceneObject::Create("Label", counter);
    labelObject->transform().SetLocalPosition({20, 0, 0});
    auto* label = labelObject->AddComponent<engine::Label>();
    label->text = std::to_string(1000 + i * 37);
    label->fontSize = 36;
  }
  world.Step();
  render.Capture(640, 360);  // the pictures' first upload is not part of a frame
  for (auto _ : state) {
    engine::Image frame = render.Capture(640, 360);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.counters["draw_calls"] = render.stats().drawCalls;
  state.counters["tags"] = 200;
}
BENCHMARK(BM_LabelScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
