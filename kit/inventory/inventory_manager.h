#pragma once
// The carrier's inventories: a visible one (pickables stacked in sight) and an invisible one
// (pickables vanish into a point and are counted). A pickable goes to the visible one when its
// data says IsVisible. Sources ask CanTakePickable(type) and then AddPickable; collectors,
// sellers and unlockers take by type or at random. PickableAdded / PickableRemoved repeat both
// inventories' announcements while the manager is enabled.
//
// At creation the manager keeps the first component of its object that implements IInteractor
// (without one it always accepts). CanTakePickable says no while the interactor does; taking
// ignores it.

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "kit/inventory/interactor.h"
#include "kit/inventory/inventory_base.h"

namespace Stackyard::Inventory {

class InventoryManager : public engine::Behaviour {
  ENGINE_TYPE_NAMED(InventoryManager, "Stackyard.Inventory.InventoryManager", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<InventoryManager>& t);

  bool IsInteractable() const;
  void AddPickable(Pickable* pickable);
  // False while not interactable; otherwise whether the inventory the type goes to has room.
  bool CanTakePickable(PickablePoolerSO* type);
  bool TakePickable(PickablePoolerSO* type, Pickable*& pickable);
  bool ContainsPickable(PickablePoolerSO* type) const;
  // From the visible or the invisible inventory, each with chance one half when both hold some.
  bool TakeRandomPickable(Pickable*& pickable);

  InventoryVisible& visible() { return _inventoryVisible; }
  InventoryInvisible& invisible() { return _inventoryInvisible; }

  engine::Event<PickablePoolerSO*> PickableAdded;
  engine::Event<PickablePoolerSO*> PickableRemoved;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  InventoryBase& InventoryFor(PickablePoolerSO* type);
  const InventoryBase& InventoryFor(PickablePoolerSO* type) const;
  void OnAdded(PickablePoolerSO* type) { PickableAdded.Invoke(type); }
  void OnRemoved(PickablePoolerSO* type) { PickableRemoved.Invoke(type); }
  void ClampGrid() { _inventoryVisible._rowColumnHeight.Clamp(); }
  void HashState(engine::StateHasher& h) const;  // how many it holds, for the state digest

  InventoryInvisible _inventoryInvisible;
  InventoryVisible _inventoryVisible;
  engine::Ref<engine::Component> interactorComponent_;  // the component behind _interactor
  IInteractor* _interactor = nullptr;
  InteractionAllower allower_;
};

}  // namespace Stackyard::Inventory
