#include "kit/pickables/pickable_source_collector.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "kit/pickables/pickable_source_spawner.h"

namespace Stackyard::Pickables {

using Inventory::InventoryManager;

void PickableSourceCollector::Describe(engine::TypeBuilder<PickableSourceCollector>& t) {
  t.Field("_pickableCollectorBase", &PickableSourceCollector::_pickableCollectorBase)
      .Field("_pickTime", &PickableSourceCollector::_pickTime)
      .OnLoaded(&PickableSourceCollector::ClampTime);
}

void PickableSourceCollector::ClampTime() { _pickTime = std::clamp(_pickTime, 0.0f, 2.0f); }

void PickableSourceCollector::OnTriggerEnter(engine::Collider& other) {
  auto* manager = other.sceneObject().GetComponent<InventoryManager>();
  if (!manager) return;
  for (auto& m : _inside)
    if (m == manager) return;
  _inside.push_back(manager);
  if (!_served) ServeNext();
}

void PickableSourceCollector::OnTriggerExit(engine::Collider& other) {
  auto* manager = other.sceneObject().GetComponent<InventoryManager>();
  if (!manager) return;
  std::erase_if(_inside, [&](const engine::Ref<InventoryManager>& m) { return m == manager || !m; });
  if (_served == manager) {
    StopTask(_task);
    _task = {};
    _served = nullptr;
    ServeNext();
  }
}

void PickableSourceCollector::ServeNext() {
  if (_inside.empty() || !_pickableCollectorBase) return;
  _served = _inside.front();
  _task = StartTask(HandOver(_served, _pickableCollectorBase, _pickTime));
}

void PickableSourceCollector::OnDisable() {
  _inside.clear();
  _served = nullptr;
  _task = {};
}

}  // namespace Stackyard::Pickables
