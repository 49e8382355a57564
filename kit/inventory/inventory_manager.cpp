/*
 * Routes pickables into and out of a carrier's two inventories. On the way in, the data of the
 * pool's template picks the inventory; on the way out, the manager looks for the one that holds
 * the type, so a later change of that data strands nothing. The interactor found at creation is
 * consulted only when someone asks whether a type can be taken in. Between OnEnable and OnDisable
 * the manager also forwards the events of both inventories through its own.
 */
#include "kit/inventory/inventory_manager.h"

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "kit/pickables/pickable_poolers.h"

namespace Stackyard::Inventory {

void InventoryManager::Describe(engine::TypeBuilder<InventoryManager>& t) {
  t.Field("_inventoryInvisible", &InventoryManager::_inventoryInvisible)
      .Field("_inventoryVisible", &InventoryManager::_inventoryVisible)
      .State(&InventoryManager::HashState);
}

void InventoryManager::HashState(engine::StateHasher& h) const {
  h.Add(_inventoryVisible.count());
  h.Add(_inventoryInvisible.count());
}

void InventoryManager::OnCreate() {
  _interactor = nullptr;
  for (auto& c : sceneObject().components())
    if (void* found = c->Type().CastToInterface(*c, IInteractor::StaticType())) {
      // The pointer came from a cast to IInteractor, so that is the only type it may be cast back
      // to.
      _interactor = static_cast<IInteractor*>(found);
      // A raw interface pointer cannot tell that its component was destroyed. This reference can,
      // and IsInteractable tests it before using the pointer.
      interactorComponent_ = c.get();
      break;
    }
}

// Once the component is gone, the carrier falls back to allower_ and accepts again.
bool InventoryManager::IsInteractable() const {
  if (_interactor && interactorComponent_) return _interactor->IsInteractable();
  return allower_.IsInteractable();
}

// Each listener added here needs its matching removal in OnDisable, or its event would still be
// forwarded while the manager is disabled.
void InventoryManager::OnEnable() {
  _inventoryVisible.PickableAdded.AddListener(this, &InventoryManager::OnAdded);
  _inventoryVisible.PickableRemoved.AddListener(this, &InventoryManager::OnRemoved);
  _inventoryInvisible.PickableAdded.AddListener(this, &InventoryManager::OnAdded);
  _inventoryInvisible.PickableRemoved.AddListener(this, &InventoryManager::OnRemoved);
}

void InventoryManager::OnDisable() {
  _inventoryVisible.PickableAdded.RemoveListener(this, &InventoryManager::OnAdded);
  _inventoryVisible.PickableRemoved.RemoveListener(this, &InventoryManager::OnRemoved);
  _inventoryInvisible.PickableAdded.RemoveListener(this, &InventoryManager::OnAdded);
  _inventoryInvisible.PickableRemoved.RemoveListener(this, &InventoryManager::OnRemoved);
}

InventoryBase* InventoryManager::InventoryFor(const PickablePoolerSO* type) {
  // A pool without a template has to leave here, because the test below reads missing data as
  // visible.
  if (!type || !type->Template()) return nullptr;
  const Pickables::PickableData* data = type->PeekData();
  if (!data || data->IsVisible) return &_inventoryVisible;
  return &_inventoryInvisible;
}

// Pickables already held stay reachable whatever their pool says now: a type is only ever added
// to one inventory, so the first that holds some is the one.
InventoryBase* InventoryManager::HolderOf(PickablePoolerSO* type) {
  if (_inventoryVisible.ContainsPickable(type)) return &_inventoryVisible;
  if (_inventoryInvisible.ContainsPickable(type)) return &_inventoryInvisible;
  return nullptr;
}

void InventoryManager::AddPickable(Pickable* pickable) {
  if (!pickable) return;
  PickablePoolerSO* type = pickable->Pool();
  // The type may be null here; InventoryFor answers none for that too, so one branch reports both
  // refusals.
  InventoryBase* inventory = InventoryFor(type);
  if (!inventory) {
    engine::Log::Error(
        "The inventory of " + sceneObject().name() + " refused " + pickable->sceneObject().name() +
        (type ? ": its pool has no template, so its type belongs in neither "
                "inventory; it stays with the caller"
              : ": a pickable without a pool has no type; it stays with the caller"));
    return;
  }
  inventory->AddPickable(pickable);
}

bool InventoryManager::CanTakePickable(PickablePoolerSO* type) {
  // Refusing before the inventory is asked also means no empty stack is made for the type.
  if (!IsInteractable()) return false;
  InventoryBase* inventory = InventoryFor(type);
  return inventory && inventory->CanTakePickable(type);
}

bool InventoryManager::TakePickable(PickablePoolerSO* type, Pickable*& pickable) {
  InventoryBase* holder = HolderOf(type);
  if (!holder) {
    // The output is cleared on failure so that the caller is not left with a pickable from an
    // earlier call.
    pickable = nullptr;
    return false;
  }
  return holder->TryTakePickable(type, pickable);
}

bool InventoryManager::ContainsPickable(PickablePoolerSO* type) const {
  return _inventoryVisible.ContainsPickable(type) || _inventoryInvisible.ContainsPickable(type);
}

bool InventoryManager::TakeRandomPickable(Pickable*& pickable) {
  InventoryBase* chosen = nullptr;
  if (_inventoryVisible.IsEmpty()) {
    if (_inventoryInvisible.IsEmpty()) {
      pickable = nullptr;
      return false;
    }
    chosen = &_inventoryInvisible;
  } else if (_inventoryInvisible.IsEmpty()) {
    chosen = &_inventoryVisible;
  } else {
    // The draw is between inventories, not pickables: with nine visible and one invisible, the
    // invisible one still comes out about half the time.
    chosen = engine::Random::Value() > 0.5f ? static_cast<InventoryBase*>(&_inventoryInvisible)
                                            : static_cast<InventoryBase*>(&_inventoryVisible);
  }
  return chosen->TakeRandomPickable(pickable);
}

}  // namespace Stackyard::Inventory
