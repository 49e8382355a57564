#pragma once
// A station that takes one input type from carriers, piles the taken items on its unmodified
// grid and converts them one at a time, whether or not anyone is there, into its output type on
// the modified grid. Each Upgrade shortens a conversion: _modifyingTimePerItem / (upgrades + 1).
//
// Takes from carriers happen every _stockpileEveryXSec; the take timer is the station's own and
// every carrier inside advances it, so two carriers make it run twice as fast. It stands still
// while the unmodified grid is full or nobody is inside.

#include "engine/core/asset.h"
#include "kit/pickables/pickable_collector_base.h"
#include "kit/pickables/pickable_poolers.h"
#include "kit/pickables/upgradable.h"

namespace Stackyard::Pickables {

class PickableCollectorStockpilerRuleset : public engine::Asset {
  ENGINE_TYPE_NAMED(PickableCollectorStockpilerRuleset,
                    "Stackyard.Pickables.PickableCollectorStockpilerRuleset", engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<PickableCollectorStockpilerRuleset>& t) {
    t.Field("InputPoolerSO", &PickableCollectorStockpilerRuleset::InputPoolerSO)
        .Field("OutputPoolerSO", &PickableCollectorStockpilerRuleset::OutputPoolerSO);
  }
  engine::Ref<PickablePoolerSO> InputPoolerSO;   // taken from carriers
  engine::Ref<PickablePoolerSO> OutputPoolerSO;  // produced

 protected:
  // A ruleset file must name both types: without them its station takes or makes nothing.
  void OnEnable() override;
};

class PickableCollectorStockpiler : public PickableCollectorBase, public IUpgradable {
  ENGINE_TYPE_NAMED(PickableCollectorStockpiler, "Stackyard.Pickables.PickableCollectorStockpiler",
                    PickableCollectorBase)
 public:
  static void Describe(engine::TypeBuilder<PickableCollectorStockpiler>& t);

  PickablePoolerSO* GetPool() const override {
    return _ruleset ? _ruleset->OutputPoolerSO.Get() : nullptr;
  }
  void Upgrade() override { ++_workSpeedMultiplier; }
  bool IsUnmodifiedItemCapacityFull() const {
    return static_cast<int>(_unmodifiedItems.size()) >= RowColumnHeight.GetCapacity();
  }
  size_t UnmodifiedCount() const { return _unmodifiedItems.size(); }
  int upgrades() const { return _workSpeedMultiplier; }

  engine::Ref<PickableCollectorStockpilerRuleset> _ruleset;
  engine::Ref<engine::Transform> _modifiedStockpilePoint;
  engine::Ref<engine::Transform> _unmodifiedStockpilePoint;
  float _modifyingTimePerItem = 1;  // seconds, 0 to 10, before upgrades
  float _stockpileEveryXSec = 0.2f;

 protected:
  engine::Task CollectFromPlayer(
      engine::Ref<Inventory::InventoryManager> inventoryManager) override;
  void Update() override;  // the conversion

 private:
  void ClampJumpDuration();

  std::vector<engine::Ref<Pickable>> _unmodifiedItems;
  float _currentModifiedItemTimer = 0;
  float _currentStockpilingTimer = 0;
  int _workSpeedMultiplier = 0;
};

}  // namespace Stackyard::Pickables
