/*
 * Presents a visible and an invisible inventory as one carrier. Adding, asking and taking by type
 * are routed by the IsVisible flag in the pickable data, and both inventories' events lead to the
 * same two handlers while the component is enabled. Only CanTakePickable also asks the carrier's
 * interactor; adding and taking go ahead without it, so callers ask before they add.
 */
#include "kit/inventory/inventory_manager.h"

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "kit/pickables/pickable_poolers.h"

namespace Stackyard::Inventory {

void InventoryManager::Describe(engine::TypeBuilder<InventoryManager>& t) {
  t.Field("_inventoryInvisible", &InventoryManager::_inventoryInvisible)
      .Field("_inventoryVisible", &InventoryManager::_inventoryVisible)
      .OnLoaded(&InventoryManager::ClampGrid)
      .State(&InventoryManager::HashState);
}

void InventoryManager::HashState(engine::StateHasher& h) const {
  h.Add(_inventoryVisible.count());
  h.Add(_inventoryInvisible.count());
}

// Walks the object's components in order and keeps the first one that implements IInteractor; the
// search is made only here, so that component must already be on the object.
void InventoryManager::OnCreate() {
  _interactor = nullptr;
  for (auto& c : sceneObject().components())
    if (void* found = c->Type().CastToInterface(*c, IInteractor::StaticType())) {
      _interactor = static_cast<IInteractor*>(found);
      // Kept beside the raw interface pointer because IsInteractable tests it before each use;
      // when it is unset, allower_ answers with true.
      interactorComponent_ = c.get();
      break;
    }
}

bool InventoryManager::IsInteractable() const {
  if (_interactor && interactorComponent_) return _interactor->IsInteractable();
  return allower_.IsInteractable();
}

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

static bool TypeIsVisible(const PickablePoolerSO* type) {
  const Pickables::PickableData* data = type ? type->PeekData() : nullptr;
  // A type without data counts as visible. AddPickable applies the same rule to the pickable's own
  // data, and the two must agree or a lookup searches the other inventory.
  return !data || data->IsVisible;
}

InventoryBase& InventoryManager::InventoryFor(PickablePoolerSO* type) {
  if (TypeIsVisible(type)) return _inventoryVisible;
  return _inventoryInvisible;
}

const InventoryBase& InventoryManager::InventoryFor(PickablePoolerSO* type) const {
  if (TypeIsVisible(type)) return _inventoryVisible;
  return _inventoryInvisible;
}

void InventoryManager::AddPickable(Pickable* pickable) {
  if (!pickable) return;
  const Pickables::PickableData* data = pickable->GetPickableData();
  if (!data || data->IsVisible)
    _inventoryVisible.AddPickable(pickable);
  else
    _inventoryInvisible.AddPickable(pickable);
}

bool InventoryManager::CanTakePickable(PickablePoolerSO* type) {
  // The interactor is asked before the inventory, so a carrier that has room but is walking still
  // gets false.
  if (!IsInteractable()) return false;
  return InventoryFor(type).CanTakePickable(type);
}

bool InventoryManager::TakePickable(PickablePoolerSO* type, Pickable*& pickable) {
  return InventoryFor(type).TryTakePickable(type, pickable);
}

bool InventoryManager::ContainsPickable(PickablePoolerSO* type) const {
  return InventoryFor(type).ContainsPickable(type);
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
    // Both hold something, so a value above 0.5 picks the invisible one and exactly 0.5 the
    // visible one. Chance decides only the inventory: within it, the first-seen type that has a
    // pickable gives its top one.
    chosen = engine::Random::Value() > 0.5f ? static_cast<InventoryBase*>(&_inventoryInvisible)
                                            : static_cast<InventoryBase*>(&_inventoryVisible);
  }
  return chosen->TakeRandomPickable(pickable);
}

}  // namespace Stackyard::Inventory
