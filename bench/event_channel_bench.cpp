// Delivery cost of the event channel and of engine events against the handler called by name, a
// plain loop of std::function calls, a plain loop of the same handlers (delegates) and a
// general-purpose signal library, for 1, 10 and 100 listeners of one record type.
//
// Every variant calls the same out-of-line handler on the same targets, so the figures compare
// dispatch, not handler work. items_per_second counts listener calls; allocs/raise counts heap
// allocations per raise once warm (bench/allocation_counter.h).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>

#include <boost/signals2.hpp>
#include <functional>
#include <memory>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/event.h"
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

using bench::allocations;

void CountAllocations(benchmark::State& state, long before) {
  state.counters["allocs/raise"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

struct Target {
  long sum = 0;
  [[gnu::noinline]] void On(BenchEvent& e) { sum += e.value; }
};

// A target that is an engine object, like the game's components: each call checks liveness.
struct ObjectTarget : engine::Object {
  long sum = 0;
  [[gnu::noinline]] void On(ObjectBenchEvent& e) { sum += e.value; }
};

// CentralBus::Raise to listeners on plain objects.
void CentralBusRaise(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Target> targets(n);
  for (auto& t : targets) CentralBus::Subscribe(&t, &Target::On, 0);
  BenchEvent e;
  CentralBus::Raise(e);
  long before = allocations.load();
  for (auto _ : state) {
    CentralBus::Raise(e);
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
  for (auto& t : targets) CentralBus::Unsubscribe(&t, &Target::On, 0);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

// CentralBus::Raise to listeners on engine objects, as the game's components are.
void CentralBusRaiseObjectTargets(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<std::unique_ptr<ObjectTarget>> targets;
  for (size_t i = 0; i < n; ++i) targets.push_back(std::make_unique<ObjectTarget>());
  for (auto& t : targets) CentralBus::Subscribe(t.get(), &ObjectTarget::On, 0);
  ObjectBenchEvent e;
  CentralBus::Raise(e);
  long before = allocations.load();
  for (auto _ : state) {
    CentralBus::Raise(e);
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
  for (auto& t : targets) CentralBus::Unsubscribe(t.get(), &ObjectTarget::On, 0);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

// The handler called by name: no dispatch at all.
void DirectCallLoop(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Target> targets(n);
  BenchEvent e;
  for (auto _ : state) {
    for (auto& t : targets) t.On(e);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

// The floor of a stored callable: a plain loop of std::function calls, each a lambda calling
// the handler.
void StdFunctionLoop(benchmark::State& state) {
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
void DelegateLoop(benchmark::State& state) {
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

// The same handlers as the bus's, on engine objects (each call checks that its target lives).
void DelegateLoopObjectTargets(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<std::unique_ptr<ObjectTarget>> targets;
  for (size_t i = 0; i < n; ++i) targets.push_back(std::make_unique<ObjectTarget>());
  std::vector<EventHandler<ObjectBenchEvent>> calls;
  for (auto& t : targets) calls.emplace_back(t.get(), &ObjectTarget::On);
  ObjectBenchEvent e;
  for (auto _ : state) {
    for (auto& call : calls) call(e);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

// An engine event (a component's Event<…>) invoked with runtime listeners on engine objects.
void EngineEventInvoke(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<std::unique_ptr<ObjectTarget>> targets;
  for (size_t i = 0; i < n; ++i) targets.push_back(std::make_unique<ObjectTarget>());
  engine::Event<ObjectBenchEvent&> event;
  for (auto& t : targets) event.AddListener(t.get(), &ObjectTarget::On);
  ObjectBenchEvent e;
  event.Invoke(e);
  long before = allocations.load();
  for (auto _ : state) {
    event.Invoke(e);
    benchmark::ClobberMemory();
  }
  CountAllocations(state, before);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void Signals2Emit(benchmark::State& state) {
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

void Listeners(benchmark::internal::Benchmark* b) {
  b->ArgName("listeners")->Arg(1)->Arg(10)->Arg(100);
}
BENCHMARK(DirectCallLoop)->Apply(Listeners);
BENCHMARK(StdFunctionLoop)->Apply(Listeners);
BENCHMARK(DelegateLoop)->Apply(Listeners);
BENCHMARK(DelegateLoopObjectTargets)->Apply(Listeners);
BENCHMARK(CentralBusRaise)->Apply(Listeners);
BENCHMARK(CentralBusRaiseObjectTargets)->Apply(Listeners);
BENCHMARK(EngineEventInvoke)->Apply(Listeners);
BENCHMARK(Signals2Emit)->Apply(Listeners);

BENCHMARK_MAIN();
