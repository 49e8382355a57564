#pragma once
// The base of every trigger station that works on carriers: the collectors, and the source
// spawner. While a carrier (an object with an InventoryManager) stands in the station's trigger,
// the station runs one task for it (CollectFromPlayer), started on entry and stopped on exit.
// A carrier reported as entering again before it left keeps its one task; an exit without an
// entry changes nothing. A carrier that leaves inside its task's first part (a listener of its
// inventory deactivates it) is served no more.
//
// Produced pickables wait on the output grid (SpawnedPickables, last in first out) until
// GetPickable hands them out; every pile of the station is laid out by RowColumnHeight.

#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "kit/inventory/inventory_manager.h"
#include "kit/inventory/row_column_height.h"
#include "kit/pickables/pickable.h"

namespace engine {
class Collider;
}

namespace Stackyard::Pickables {

class PickablePoolerSO;

class PickableCollectorBase : public engine::Behaviour {
  ENGINE_TYPE_NAMED(PickableCollectorBase, "Stackyard.Pickables.PickableCollectorBase",
                    engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<PickableCollectorBase>& t);

  // The output type.
  virtual PickablePoolerSO* GetPool() const = 0;
  // The top produced pickable, taken off the output grid (no longer animated by the station),
  // or none when there is none.
  Pickable* GetPickable();
  size_t SpawnedCount() const { return SpawnedPickables.size(); }
  size_t CarriersInside() const { return carrierTasks_.size(); }

  Inventory::RowColumnHeight RowColumnHeight;
  float JumpDuration = 0.5f;  // seconds, 0.01 to 2: a jump into a grid slot

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override;
  // A station that goes away (a deposit removed with its excursion tile) hands its produced pile
  // back to the pool: left behind, the pickables would hang where the pile stood, out of every
  // pool.
  void OnDestroy() override;
  // The per-frame work on one carrier, from its entry to its exit.
  virtual engine::Task CollectFromPlayer(
      engine::Ref<Inventory::InventoryManager> inventoryManager) = 0;

  // Jumps the pickable (height 1, JumpDuration s) into slot `index` of the grid at `pivotPoint`,
  // turning it to local (0, 180, 0) meanwhile; `tweenCallback` runs when the turn ends.
  void JumpOrganized(Pickable& pickableItem, engine::Transform& pivotPoint, int index);
  void JumpOrganized(Pickable& pickableItem, engine::Transform& pivotPoint, int index,
                     std::function<void()> tweenCallback);

  void ClampRanges();

  std::vector<engine::Ref<Pickable>> SpawnedPickables;

 private:
  std::vector<std::pair<engine::Ref<Inventory::InventoryManager>, engine::TaskHandle>>
      carrierTasks_;
};

}  // namespace Stackyard::Pickables
