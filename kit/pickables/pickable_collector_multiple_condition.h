#pragma once
// A recipe station: it swallows pickables of the recipe's types from carriers (one every
// _stockpileEveryXSec, the first type in recipe order that is still missing and that the carrier
// has) and, once every count is delivered, makes one output pickable and starts over.
// Collected(type, stillMissing) follows every take; Produced follows every output.
//
// The recipe is the ruleset's as the station is created: a ruleset changed or swapped later (by
// a listener, say) does not change the rounds; only the output type is read from it at each
// output (none: no output).

#include <string>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "kit/pickables/pickable_collector_base.h"
#include "kit/pickables/pickable_poolers.h"

namespace Stackyard::Pickables {

struct TypeCountPair {
  static constexpr int MAX_COUNT = 1000000;
  engine::Ref<PickablePoolerSO> PickablePooler;
  int Count = 1;  // how many the recipe needs: 1 to MAX_COUNT, refused outside when loaded
  static void Describe(engine::StructBuilder<TypeCountPair>& s) {
    s.Field("PickablePooler", &TypeCountPair::PickablePooler)
        .Field("Count", &TypeCountPair::Count)
        .Range(1, MAX_COUNT);
  }
};

class PickableCollectorMultipleConditionRuleset : public engine::Asset {
  ENGINE_TYPE_NAMED(PickableCollectorMultipleConditionRuleset,
                    "Stackyard.Pickables.PickableCollectorMultipleConditionRuleset", engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<PickableCollectorMultipleConditionRuleset>& t);
  bool Contains(const PickablePoolerSO* type) const;
  // Why the recipe cannot be worked (no pair, a pair without a type, a type named twice), or
  // empty. A ruleset file with a problem is a load error naming the file and the pair.
  std::string Problem() const;

  std::vector<TypeCountPair> TypeCountPairs;  // the recipe: at least one pair, each type once
  engine::Ref<PickablePoolerSO> OutputPooler;

 protected:
  void OnEnable() override;
};

class PickableCollectorMultipleCondition : public PickableCollectorBase {
  ENGINE_TYPE_NAMED(PickableCollectorMultipleCondition,
                    "Stackyard.Pickables.PickableCollectorMultipleCondition", PickableCollectorBase)
 public:
  static void Describe(engine::TypeBuilder<PickableCollectorMultipleCondition>& t);

  PickablePoolerSO* GetPool() const override {
    return Ruleset ? Ruleset->OutputPooler.Get() : nullptr;
  }
  int MissingCount(const PickablePoolerSO* type) const;

  engine::Event<PickablePoolerSO*, int> Collected;
  engine::Event<> Produced;
  engine::Ref<PickableCollectorMultipleConditionRuleset> Ruleset;
  engine::Ref<engine::Transform> _modifiedStockpilePoint;
  float _stockpileEveryXSec = 0.3f;  // 0 to 20
  float _jumpHeight = 1;             // 0 to 20

 protected:
  void OnCreate() override;
  engine::Task CollectFromPlayer(
      engine::Ref<Inventory::InventoryManager> inventoryManager) override;

 private:
  void ProduceOutput();

  std::vector<std::pair<PickablePoolerSO*, int>> _neededResources;  // in recipe order
  std::vector<int> recipeCounts_;  // each type's whole count, for the next round
  float _currentStockpilingTimer = 0;
};

}  // namespace Stackyard::Pickables
