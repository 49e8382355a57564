// One frame of tweens: 32,000 float tweens and 10,000 transform moves advanced by the tween
// engine, the same float tweens in tweeny, and a bare loop that eases the same values (the
// floor any engine can reach). Every float case runs the same 32,000 values from 0 to 1 with the
// same durations and the out-quad ease, restarting endlessly so the set stays the same size.
// EngineFloatsIntoPointers writes each value straight into its float, as the bare loop and tweeny
// do; EngineFloatsThroughSetters calls a setter lambda per value, as the game's value tweens do.
// The counters report heap allocations per frame once warm.
// Allocations are counted by bench/allocation_counter.h.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>

#include <vector>

#include <tweeny/tweeny.h>

#include "bench/allocation_counter.h"
#include "engine/core/world.h"
#include "engine/tween/tween_engine.h"

namespace {

using bench::allocations;

constexpr int FLOATS = 32000;
constexpr int MOVES = 10000;
constexpr float FRAME = 1.0f / 60.0f;

float Duration(int i) {
  return 0.5f + static_cast<float>(i % 97) * 0.01f;
}

void EngineFloatsThroughSetters(benchmark::State& state) {
  engine::World world;
  engine::TweenEngine& tweens = engine::TweenEngine::Of(world);
  tweens.Reserve(FLOATS);
  std::vector<float> values(FLOATS);
  for (int i = 0; i < FLOATS; ++i)
    engine::tween::Float(0, 1, Duration(i), [v = &values[i]](float x) { *v = x; }).Loop(-1);
  tweens.Advance(FRAME);  // warm: every tween has started
  long before = allocations.load();
  for (auto _ : state) {
    tweens.Advance(FRAME);
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(EngineFloatsThroughSetters)->Unit(benchmark::kMicrosecond);

void EngineFloatsIntoPointers(benchmark::State& state) {
  engine::World world;
  engine::TweenEngine& tweens = engine::TweenEngine::Of(world);
  tweens.Reserve(FLOATS);
  std::vector<float> values(FLOATS);
  for (int i = 0; i < FLOATS; ++i) engine::tween::Float(0, 1, Duration(i), &values[i]).Loop(-1);
  tweens.Advance(FRAME);  // warm: every tween has started
  long before = allocations.load();
  for (auto _ : state) {
    tweens.Advance(FRAME);
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(EngineFloatsIntoPointers)->Unit(benchmark::kMicrosecond);

void EngineTransformMoves(benchmark::State& state) {
  engine::World world;
  engine::TweenEngine& tweens = engine::TweenEngine::Of(world);
  tweens.Reserve(MOVES);
  for (int i = 0; i < MOVES; ++i) {
    auto* o = engine::SceneObject::Create("o");
    engine::tween::Move(o->transform(), {static_cast<float>(i % 50), 1, 2}, Duration(i))
        .Loop(-1, engine::LoopKind::Yoyo);
  }
  tweens.Advance(FRAME);
  long before = allocations.load();
  for (auto _ : state) tweens.Advance(FRAME);
  state.counters["allocs/frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(EngineTransformMoves)->Unit(benchmark::kMicrosecond);

void TweenyFloats(benchmark::State& state) {
  std::vector<tweeny::tween<float>> all;
  all.reserve(FLOATS);
  std::vector<float> values(FLOATS);
  for (int i = 0; i < FLOATS; ++i)
    all.push_back(tweeny::from(0.0f)
                      .to(1.0f)
                      .during(static_cast<int>(Duration(i) * 1000))
                      .via(tweeny::easing::quadraticOut));
  const int step = static_cast<int>(FRAME * 1000);
  long before = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < FLOATS; ++i) {
      auto& t = all[static_cast<size_t>(i)];
      if (t.progress() >= 1.0f) t.seek(0);  // endless, as the engine's tweens
      values[static_cast<size_t>(i)] = t.step(step);
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(TweenyFloats)->Unit(benchmark::kMicrosecond);

void BareEasingLoop(benchmark::State& state) {
  std::vector<float> time(FLOATS, 0), duration(FLOATS), values(FLOATS);
  for (int i = 0; i < FLOATS; ++i) duration[static_cast<size_t>(i)] = Duration(i);
  for (auto _ : state) {
    for (size_t i = 0; i < FLOATS; ++i) {
      float t = time[i] += FRAME;
      if (t >= duration[i]) t = time[i] -= duration[i];
      float u = t / duration[i];
      values[i] = u * (2 - u);  // out-quad from 0 to 1
    }
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BareEasingLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
