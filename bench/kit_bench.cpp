// The arcade-idle kit at work: 40 stations (10 production lines of a source spawner, a
// stockpiler with a source collector on its output, a recipe collector and a seller) and 20
// carriers shuttling between them, with about 2,000 pickables in piles, on carriers and in
// flight. One benchmark iteration is one whole frame of the world (physics triggers, station
// updates and tasks, tweens), on one thread. Counters: heap allocations per frame once warm, and
// the pickables alive (out of their pools) and idle.
// Allocations are counted by bench/allocation_counter.h.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween_engine.h"
#include "kit/inventory/inventory_manager.h"
#include "kit/kit.h"
#include "kit/pickables/pickable_collector_multiple_condition.h"
#include "kit/pickables/pickable_collector_stockpiler.h"
#include "kit/pickables/pickable_seller_base.h"
#include "kit/pickables/pickable_source_collector.h"
#include "kit/pickables/pickable_source_spawner.h"

namespace {

using bench::allocations;

using namespace Stackyard;
using engine::SceneObject;
using engine::Vector3;

// Sends what it buys home at once.
class BenchSeller : public Pickables::PickableSellerBase {
  ENGINE_TYPE_NAMED(BenchSeller, "Bench.Kit.BenchSeller", Pickables::PickableSellerBase)
 public:
  long earned = 0;

 protected:
  void OnJump(Pickables::Pickable& p) override {
    earned += p.GetSellValue();
    p.ReleasePool();
  }
};

// Moves a carrier along its round of stations, `stay` seconds at each.
class Shuttle : public engine::Behaviour {
  ENGINE_TYPE_NAMED(Shuttle, "Bench.Kit.Shuttle", engine::Behaviour)
 public:
  std::vector<Vector3> stops;
  float stay = 1;
  float clock = 0;
  size_t at = 0;

 protected:
  void Update() override {
    clock += engine::Time::FrameTime();
    if (clock < stay) return;
    clock = 0;
    at = (at + 1) % stops.size();
    transform().SetPosition(stops[at]);
  }
};

struct KitScene {
  static constexpr int LINES = 10;
  engine::World world;
  std::vector<Pickables::PickablePoolerSO*> types;

  Pickables::PickablePoolerSO* Type(const char* name, bool visible, int value) {
    auto* data = world.content().CreateAsset<Pickables::PickableData>(name);
    data->IsVisible = visible;
    data->SellValue = value;
    auto holder = SceneObject::NewDetached(name);
    SceneObject* t = holder.get();
    world.templateStore().AdoptRoot(std::move(holder));
    t->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
    t->AddComponent<Pickables::Pickable>()->SetPickableData(data);
    auto* pool = world.content().CreateAsset<Pickables::PickablePoolerSO>(name);
    pool->Setup(t->GetComponent<Pickables::Pickable>(), 3000);  // nothing destroyed: pure reuse
    types.push_back(pool);
    return pool;
  }
  SceneObject* Station(const char* name, Vector3 at) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    auto* c = o->AddComponent<engine::BoxCollider>();
    c->SetSize({2, 2, 2});
    c->SetTrigger(true);
    o->SetActive(false);  // fields first, creation after
    return o;
  }
  engine::Transform* Point(SceneObject* parent, Vector3 local) {
    SceneObject* p = SceneObject::Create("Point", parent);
    p->transform().SetLocalPosition(local);
    return &p->transform();
  }

  KitScene() {
    RegisterKitTypes();
    auto* ore = Type("Ore", true, 1);
    auto* bar = Type("Bar", true, 3);
    auto* gem = Type("Gem", false, 10);
    auto* stockRules =
        world.content().CreateAsset<Pickables::PickableCollectorStockpilerRuleset>("smelt");
    stockRules->InputPoolerSO = ore;
    stockRules->OutputPoolerSO = bar;
    auto* recipe =
        world.content().CreateAsset<Pickables::PickableCollectorMultipleConditionRuleset>("cut");
    recipe->TypeCountPairs = {{bar, 2}, {ore, 1}};
    recipe->OutputPooler = gem;

    for (int line = 0; line < LINES; ++line) {
      float z = static_cast<float>(line) * 10;
      SceneObject* mine = Station("Mine", {0, 0, z});
      auto* spawner = mine->AddComponent<Pickables::PickableSourceSpawner>();
      spawner->_poolerSO = ore;
      spawner->RowColumnHeight = {5, 5, 6, 0.3f, 0.3f};
      spawner->JumpDuration = 0.3f;
      spawner->_stackingPoint = Point(mine, {2, 0, 0});
      spawner->_oreExtractionSec = 0.05f;
      spawner->_pickingTime = 0.05f;

      SceneObject* smelter = Station("Smelter", {10, 0, z});
      auto* stock = smelter->AddComponent<Pickables::PickableCollectorStockpiler>();
      stock->_ruleset = stockRules;
      stock->RowColumnHeight = {3, 3, 3, 0.3f, 0.3f};
      stock->JumpDuration = 0.04f;
      stock->_unmodifiedStockpilePoint = Point(smelter, {-2, 0, 0});
      stock->_modifiedStockpilePoint = Point(smelter, {2, 0, 0});
      stock->_modifyingTimePerItem = 0.2f;  // slower than the carriers take its products: bounded
      stock->_stockpileEveryXSec = 0.05f;
      auto* handOut = smelter->AddComponent<Pickables::PickableSourceCollector>();
      handOut->_pickableCollectorBase = stock;
      handOut->_pickTime = 0.05f;

      SceneObject* cutter = Station("Cutter", {20, 0, z});
      auto* recipeStation = cutter->AddComponent<Pickables::PickableCollectorMultipleCondition>();
      recipeStation->Ruleset = recipe;
      recipeStation->JumpDuration = 0.2f;
      recipeStation->_modifiedStockpilePoint = Point(cutter, {2, 0, 0});
      recipeStation->_stockpileEveryXSec = 0.05f;
      auto* gemsOut = cutter->AddComponent<Pickables::PickableSourceCollector>();
      gemsOut->_pickableCollectorBase = recipeStation;
      gemsOut->_pickTime = 0.05f;

      SceneObject* market = Station("Market", {30, 0, z});
      auto* seller = market->AddComponent<BenchSeller>();
      seller->_sellRate = 20;
      seller->_jumpDuration = 0.3f;
      for (SceneObject* o : {mine, smelter, cutter, market}) o->SetActive(true);

      // Two carriers per line on different rounds.
      const std::vector<std::vector<Vector3>> rounds = {
          {{0, 0, z}, {10, 0, z}, {20, 0, z}, {30, 0, z}},
          {{0, 0, z}, {20, 0, z}, {10, 0, z}, {30, 0, z}},
      };
      for (int c = 0; c < 2; ++c) {
        SceneObject* carrier = SceneObject::Create("Carrier");
        carrier->transform().SetPosition(rounds[c][0]);
        carrier->AddComponent<engine::RigidBody>()->SetKinematic(true);
        carrier->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 1, 0.5f});
        auto* m = carrier->AddComponent<Inventory::InventoryManager>();
        m->visible()._rowColumnHeight = {2, 2, 16, 0.3f, 0.3f};
        m->visible().stackingPoint = Point(carrier, {0, 1, -0.5f});
        m->invisible()._capacity = 20;
        m->invisible().stackingPoint = Point(carrier, {0, 1, 0});
        auto* shuttle = carrier->AddComponent<Shuttle>();
        shuttle->stops = rounds[c];
        shuttle->stay = 1.5f + 0.25f * static_cast<float>(c);
      }
    }
  }

  long Alive() const {
    long n = 0;
    for (auto* p : world.FindAll<Pickables::Pickable>()) n += p ? 1 : 0;
    return n;
  }
  long Idle() const {
    long n = 0;
    for (auto* t : types) n += static_cast<long>(t->IdleCount());
    return n;
  }
};

void KitFrame(benchmark::State& state) {
  KitScene scene;
  engine::TweenEngine::Of(scene.world).Reserve(8192);
  // Three minutes: the piles are full, the rounds under way and every pool has its working set.
  for (int i = 0; i < 60 * 180; ++i) scene.world.Step();
  long before = allocations.load();
  for (auto _ : state) scene.world.Step();
  state.counters["allocs/frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["pickables"] = static_cast<double>(scene.Alive());
  state.counters["idle"] = static_cast<double>(scene.Idle());
  state.counters["tweens"] = static_cast<double>(engine::TweenEngine::Of(scene.world).AliveCount());
}
BENCHMARK(KitFrame)->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
