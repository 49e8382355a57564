// What destroying many objects and resuming many tasks cost, so that both stay linear:
//   DestroyRoots/N      N root objects with a behaviour each, destroyed in one frame
//   DestroySiblings/N   the same N objects as children of one parent
//   ResumeTasks/N       one task step in which N tasks (one per behaviour) resume
//   StopTasks/N         N behaviours with a task each switched off, one after the other
// Times are per iteration; the object counts are the argument. Building the scene is not timed.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"

namespace {

class Idle : public engine::Behaviour {
  ENGINE_TYPE(Idle, engine::Behaviour)
 public:
  engine::Task Loop() {
    for (;;) co_await engine::Wait::NextFrame();
  }
};

void Destroying(benchmark::State& state, bool siblings) {
  const int n = static_cast<int>(state.range(0));
  engine::World world;
  std::vector<engine::SceneObject*> objects;
  objects.reserve(static_cast<size_t>(n));
  for (auto _ : state) {
    state.PauseTiming();
    objects.clear();
    engine::SceneObject* parent = siblings ? engine::SceneObject::Create("parent") : nullptr;
    for (int i = 0; i < n; ++i) {
      auto* o = engine::SceneObject::Create("o", parent);
      o->AddComponent<Idle>();
      objects.push_back(o);
    }
    world.Step();
    state.ResumeTiming();
    for (auto* o : objects) engine::Destroy(o);
    world.Step();
    if (parent) {
      state.PauseTiming();
      engine::Destroy(parent);
      world.Step();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void DestroyRoots(benchmark::State& state) {
  Destroying(state, false);
}
void DestroySiblings(benchmark::State& state) {
  Destroying(state, true);
}

void ResumeTasks(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::World world;
  for (int i = 0; i < n; ++i) {
    auto* b = engine::SceneObject::Create("o")->AddComponent<Idle>();
    b->StartTask(b->Loop());
  }
  uint64_t frame = world.clock().frameCount;
  for (auto _ : state) world.tasks().ResumeDue(++frame, 0, 0);
  state.SetItemsProcessed(state.iterations() * n);
}

void StopTasks(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::World world;
  std::vector<Idle*> behaviours;
  for (int i = 0; i < n; ++i)
    behaviours.push_back(engine::SceneObject::Create("o")->AddComponent<Idle>());
  for (auto _ : state) {
    state.PauseTiming();
    for (auto* b : behaviours) {
      b->SetEnabled(true);
      b->StartTask(b->Loop());
    }
    state.ResumeTiming();
    for (auto* b : behaviours) b->SetEnabled(false);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(DestroyRoots)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(DestroySiblings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ResumeTasks)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(StopTasks)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
