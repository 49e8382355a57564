#pragma once
// On a carrier: while enabled, every pickable added to its inventory adds 1 to that type's
// carried-count variable and every one taken out subtracts 1, so the variable follows what the
// carrier holds (as long as it started from that number).

#include "engine/core/behaviour.h"
#include "kit/inventory/inventory_manager.h"
#include "kit/resources/pickable_resource_manager.h"

namespace Stackyard::Resources {

class ResourceController : public engine::Behaviour {
  ENGINE_TYPE_NAMED(ResourceController, "Stackyard.Resources.ResourceController", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<ResourceController>& t) {
    t.Field("_pickableResourceManager", &ResourceController::_pickableResourceManager)
        .Field("_inventoryManager", &ResourceController::_inventoryManager);
  }
  engine::Ref<PickableResourceManager> _pickableResourceManager;
  engine::Ref<Inventory::InventoryManager> _inventoryManager;  // none: the one on this object

 protected:
  void OnCreate() override {
    if (!_inventoryManager) _inventoryManager = GetComponent<Inventory::InventoryManager>();
  }
  void OnEnable() override {
    subscribed_ = _inventoryManager;
    if (auto* m = subscribed_.Get()) {
      m->PickableAdded.AddListener(this, &ResourceController::OnAdded);
      m->PickableRemoved.AddListener(this, &ResourceController::OnRemoved);
    }
  }
  void OnDisable() override {
    if (auto* m = subscribed_.Get()) {
      m->PickableAdded.RemoveListener(this, &ResourceController::OnAdded);
      m->PickableRemoved.RemoveListener(this, &ResourceController::OnRemoved);
    }
    subscribed_ = nullptr;
  }

 private:
  void OnAdded(Pickables::PickablePoolerSO* type) {
    if (auto* r = _pickableResourceManager.Get()) r->AddScore(type, 1);
  }
  void OnRemoved(Pickables::PickablePoolerSO* type) {
    if (auto* r = _pickableResourceManager.Get()) r->AddScore(type, -1);
  }
  engine::Ref<Inventory::InventoryManager> subscribed_;
};

}  // namespace Stackyard::Resources
