#pragma once
// A source: it produces pickables of one type by itself, one every _oreExtractionSec /
// (upgrades + 1) seconds, onto a pile beside it (the grid at _stackingPoint) until the pile is
// full; its timer stands still while the pile is full. A carrier in its trigger is handed the
// top of the pile, one every _pickingTime seconds, while it can take them; while it cannot, it
// is asked again every frame, and the next pickable comes as soon as it can.

#include "kit/pickables/pickable_collector_base.h"
#include "kit/pickables/pickable_poolers.h"
#include "kit/pickables/upgradable.h"

namespace Stackyard::Pickables {

class PickableSourceSpawner : public PickableCollectorBase, public IUpgradable {
  ENGINE_TYPE_NAMED(PickableSourceSpawner, "Stackyard.Pickables.PickableSourceSpawner",
                    PickableCollectorBase)
 public:
  static void Describe(engine::TypeBuilder<PickableSourceSpawner>& t);

  PickablePoolerSO* GetPool() const override { return _poolerSO.Get(); }
  void Upgrade() override { ++_workSpeedMultiplier; }
  int upgrades() const { return _workSpeedMultiplier; }

  engine::Ref<PickablePoolerSO> _poolerSO;
  engine::Ref<engine::Transform> _stackingPoint;
  float _oreExtractionSec = 1;  // 0.02 to 20, before upgrades
  float _pickingTime = 0.15f;   // between two hand-overs

 protected:
  void Update() override;  // production
  engine::Task CollectFromPlayer(
      engine::Ref<Inventory::InventoryManager> inventoryManager) override;

 private:
  void Spawn();
  void ClampRates();

  float _currentTimer = 0;
  int _workSpeedMultiplier = 0;
};

// The hand-over loop shared by sources: while `carrier` lives, give it the top of `pile` every
// `interval` seconds whenever it can take `type` (polling every frame while it cannot).
engine::Task HandOver(engine::Ref<Inventory::InventoryManager> carrier,
                      engine::Ref<PickableCollectorBase> pile, float interval);

}  // namespace Stackyard::Pickables
