#pragma once
// The carrier's inventories: a visible one (pickables stacked in sight) and an invisible one
// (pickables vanish into a point and are counted). Sources ask CanTakePickable(type) and then
// AddPickable; collectors, sellers and unlockers take by type or at random. PickableAdded /
// PickableRemoved repeat both inventories' announcements while the manager is enabled.
//
// Which inventory a type goes to is one rule, read from the type (the pickable's pool), never
// from a pickable's own data: the visible one when the data of the pool's template says
// IsVisible (or the template has no data), the invisible one otherwise. A pool without a
// template has no such data: it hands nothing out, CanTakePickable says no to its type and
// AddPickable refuses its pickables (an error line; the pickable stays the caller's). What a
// carrier already holds of a type stays where it went and is taken out as before.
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
  // False while not interactable or for a type without a template; otherwise whether the
  // inventory the type goes to has room.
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
  InventoryBase* InventoryFor(const PickablePoolerSO* type);  // none: the type has no template
  InventoryBase* HolderOf(PickablePoolerSO* type);            // none: none of it is held
  void OnAdded(PickablePoolerSO* type) { PickableAdded.Invoke(type); }
  void OnRemoved(PickablePoolerSO* type) { PickableRemoved.Invoke(type); }
  void HashState(engine::StateHasher& h) const;  // how many it holds, for the state digest

  InventoryInvisible _inventoryInvisible;
  InventoryVisible _inventoryVisible;
  engine::Ref<engine::Component> interactorComponent_;  // the component behind _interactor
  IInteractor* _interactor = nullptr;
  InteractionAllower allower_;
};

}  // namespace Stackyard::Inventory
