#include "kit/pickables/pickable_collector_base.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "kit/helpers/arcade_idle_helper.h"
#include "kit/pickables/pickable_poolers.h"

namespace Stackyard::Pickables {

using Inventory::InventoryManager;

void PickableCollectorBase::Describe(engine::TypeBuilder<PickableCollectorBase>& t) {
  t.Field("RowColumnHeight", &PickableCollectorBase::RowColumnHeight)
      .Field("JumpDuration", &PickableCollectorBase::JumpDuration)
      .OnLoaded(&PickableCollectorBase::ClampRanges);
}

void PickableCollectorBase::ClampRanges() {
  RowColumnHeight.Clamp();
  JumpDuration = std::clamp(JumpDuration, 0.01f, 2.0f);
}

Pickable* PickableCollectorBase::GetPickable() {
  while (!SpawnedPickables.empty()) {
    Pickable* top = SpawnedPickables.back().Get();
    SpawnedPickables.pop_back();
    if (top) return top;
  }
  return nullptr;
}

void PickableCollectorBase::OnTriggerEnter(engine::Collider& other) {
  auto* manager = other.sceneObject().GetComponent<InventoryManager>();
  if (!manager) return;
  for (auto& [carrier, task] : _carrierTasks)
    if (carrier == manager) return;  // already served: one task per carrier
  // Recorded before the task's first part runs, so an exit caused inside it finds the record.
  _carrierTasks.emplace_back(manager, engine::TaskHandle{});
  size_t slot = _carrierTasks.size() - 1;
  engine::TaskHandle handle = StartTask(CollectFromPlayer(manager));
  if (slot < _carrierTasks.size() && _carrierTasks[slot].first == manager) _carrierTasks[slot].second = handle;
}

void PickableCollectorBase::OnTriggerExit(engine::Collider& other) {
  auto* manager = other.sceneObject().GetComponent<InventoryManager>();
  if (!manager) return;
  for (size_t i = 0; i < _carrierTasks.size(); ++i)
    if (_carrierTasks[i].first == manager) {
      engine::TaskHandle handle = _carrierTasks[i].second;
      _carrierTasks.erase(_carrierTasks.begin() + static_cast<std::ptrdiff_t>(i));
      StopTask(handle);
      return;
    }
}

void PickableCollectorBase::OnDisable() {
  // Deactivation stops the tasks; the carriers inside are entered again when it comes back.
  _carrierTasks.clear();
}

void PickableCollectorBase::OnDestroy() {
  PickablePoolerSO* pool = GetPool();
  for (auto& produced : SpawnedPickables) {
    Pickable* p = produced.Get();
    // Pickables going themselves (their scene unloading) are left to go.
    if (!p || !pool || p->sceneObject().IsClosing() || p->sceneObject().IsMarkedForDestruction()) continue;
    pool->PutBackToPool(p);
  }
  SpawnedPickables.clear();
}

void PickableCollectorBase::JumpOrganized(Pickable& pickableItem, engine::Transform& pivotPoint, int index) {
  Helpers::ArcadeIdleHelper::JumpOrganized(
      {&pickableItem.transform(), &pivotPoint, RowColumnHeight, index, JumpDuration});
}

void PickableCollectorBase::JumpOrganized(Pickable& pickableItem, engine::Transform& pivotPoint, int index,
                                          std::function<void()> tweenCallback) {
  Helpers::ArcadeIdleHelper::JumpOrganized(
      {&pickableItem.transform(), &pivotPoint, RowColumnHeight, index, JumpDuration}, std::move(tweenCallback));
}

}  // namespace Stackyard::Pickables
