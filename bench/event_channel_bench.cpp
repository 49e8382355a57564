// Delivery cost of the event channel against a plain loop of std::function calls and against a
// general-purpose signal library, for 1, 10 and 100 listeners of one record type.
//
// Every variant calls the same out-of-line handler on the same targets, so the figures compare
// dispatch, not handler work. items_per_second counts listener calls.
#include <benchmark/benchmark.h>

#include <boost/signals2.hpp>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "foundation/events/central_bus.h"

namespace {

using Kavel::Events::CentralBus;
using Kavel::Events::EventHandler;
using Kavel::Events::IEvent;

struct BenchEvent : IEvent {
  int value = 1;
};
struct ObjectBenchEvent : IEvent {
  int value = 1;
};

struct Target {
  long sum = 0;
  [[gnu::noinline]] void On(BenchEvent& e) { sum += e.value; }
};

// A target that is an engine object, like the game's components: each call checks liveness.
struct ObjectTarget : engine::Object {
  long sum = 0;
  [[gnu::noinline]] void On(ObjectBenchEvent& e) { sum += e.value; }
};

void BM_CentralBus(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Target> targets(n);
  for (auto& t : targets) CentralBus::Subscribe(&t, &Target::On, 0);
  BenchEvent e;
  for (auto _ : state) {
    CentralBus::Raise(e);
    benchmark::ClobberMemory();
  }
  for (auto& t : targets) CentralBus::Unsubscribe(&t, &Target::On, 0);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_CentralBusObjectTargets(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<std::unique_ptr<ObjectTarget>> targets;
  for (size_t i = 0; i < n; ++i) targets.push_back(std::make_unique<ObjectTarget>());
  for (auto& t : targets) CentralBus::Subscribe(t.get(), &ObjectTarget::On, 0);
  ObjectBenchEvent e;
  for (auto _ : state) {
    CentralBus::Raise(e);
    benchmark::ClobberMemory();
  }
  for (auto& t : targets) CentralBus::Unsubscribe(t.get(), &ObjectTarget::On, 0);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_DirectStdFunction(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Target> targets(n);
  std::vector<std::function<void(BenchEvent&)>> calls;
  for (auto& t : targets) calls.emplace_back([p = &t](BenchEvent& e) { p->On(e); });
  BenchEvent e;
  for (auto _ : state) {
    for (auto& call : calls) call(e);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

// The bus's own handler type called in a plain loop: what the bus adds beyond its handlers.
void BM_DirectDelegate(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Target> targets(n);
  std::vector<EventHandler<BenchEvent>> calls;
  for (auto& t : targets) calls.emplace_back(&t, &Target::On);
  BenchEvent e;
  for (auto _ : state) {
    for (auto& call : calls) call(e);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_Signals2(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Target> targets(n);
  boost::signals2::signal<void(BenchEvent&)> signal;
  for (auto& t : targets) signal.connect([p = &t](BenchEvent& e) { p->On(e); });
  BenchEvent e;
  for (auto _ : state) {
    signal(e);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

}  // namespace

BENCHMARK(BM_DirectStdFunction)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_DirectDelegate)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_CentralBus)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_CentralBusObjectTargets)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_Signals2)->Arg(1)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
