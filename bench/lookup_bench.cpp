// What look-ups by type cost as the world grows: they should cost what they return, not what the
// world holds.
//   FindFewAmongMany/N     FindAll of the 3 cameras-like components among N objects
//   FindFirstAmongMany/N   FindFirst of the same
//   FindManyMoved/N        FindAll of N bricks-like components after one of them moved (the
//                          list sorts the mover back into hierarchy order)
//   AddAndRemove/N         one object switched off and on again among N (its components leave
//                          and join the lists)
// Times are per iteration; N is the number of objects (each with a transform and a behaviour).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"

namespace {

class Brickish : public engine::Behaviour {
  ENGINE_TYPE(Brickish, engine::Behaviour)
};
class Rare : public engine::Behaviour {
  ENGINE_TYPE(Rare, engine::Behaviour)
};

// N objects in rows of 100 under a few parents, three of them with a Rare as well.
std::vector<engine::SceneObject*> Build(int n) {
  std::vector<engine::SceneObject*> objects;
  engine::SceneObject* row = nullptr;
  for (int i = 0; i < n; ++i) {
    if (i % 100 == 0) row = engine::SceneObject::Create("row");
    auto* o = engine::SceneObject::Create("o", row);
    o->AddComponent<Brickish>();
    if (i % (n / 3) == 1) o->AddComponent<Rare>();
    objects.push_back(o);
  }
  return objects;
}

void FindFewAmongMany(benchmark::State& state) {
  engine::World world;
  Build(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(world.FindAll<Rare>());
}

void FindFirstAmongMany(benchmark::State& state) {
  engine::World world;
  Build(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(world.FindFirst<Rare>());
}

void FindManyMoved(benchmark::State& state) {
  engine::World world;
  auto objects = Build(static_cast<int>(state.range(0)));
  engine::SceneObject* mover = objects[objects.size() / 2];
  engine::SceneObject* first = objects.front()->parent();
  for (auto _ : state) {
    mover->SetParent(mover->parent() == first ? objects.back()->parent() : first);
    benchmark::DoNotOptimize(world.FindAll<Brickish>());
  }
}

void AddAndRemove(benchmark::State& state) {
  engine::World world;
  auto objects = Build(static_cast<int>(state.range(0)));
  engine::SceneObject* o = objects[objects.size() / 2];
  for (auto _ : state) {
    o->SetActive(false);
    o->SetActive(true);
  }
}

}  // namespace

BENCHMARK(FindFewAmongMany)->Arg(1000)->Arg(16000)->Arg(64000);
BENCHMARK(FindFirstAmongMany)->Arg(1000)->Arg(16000)->Arg(64000);
BENCHMARK(FindManyMoved)->Arg(1000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AddAndRemove)->Arg(1000)->Arg(16000)->Arg(64000);

BENCHMARK_MAIN();
