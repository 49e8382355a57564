/*
 * Produces pickables on a timer and gives them away through a task. Update fills the pile through
 * Spawn, and HandOver takes from its top, which makes room for production to go on. HandOver works
 * on any PickableCollectorBase.
 */
#include "kit/pickables/pickable_source_spawner.h"

#include <algorithm>

#include "engine/core/time.h"

namespace Stackyard::Pickables {

void PickableSourceSpawner::Describe(engine::TypeBuilder<PickableSourceSpawner>& t) {
  t.Field("_poolerSO", &PickableSourceSpawner::_poolerSO)
      .Field("_stackingPoint", &PickableSourceSpawner::_stackingPoint)
      .Field("_oreExtractionSec", &PickableSourceSpawner::_oreExtractionSec)
      .Field("_pickingTime", &PickableSourceSpawner::_pickingTime)
      .Implements<IUpgradable>()
      .Action("Upgrade", &PickableSourceSpawner::Upgrade)
      .OnLoaded(&PickableSourceSpawner::ClampRates);
}

void PickableSourceSpawner::ClampRates() {
  _oreExtractionSec = std::clamp(_oreExtractionSec, 0.02f, 20.0f);
  _pickingTime = std::max(_pickingTime, 0.0f);
}

void PickableSourceSpawner::Update() {
  if (static_cast<int>(SpawnedPickables.size()) >= RowColumnHeight.GetCapacity()) return;
  _currentTimer += engine::Time::FrameTime();
  // The + 1 keeps the divisor at 1 before any upgrade; with 1 second and 3 upgrades a pickable
  // comes every 0.25 seconds.
  if (_currentTimer >= _oreExtractionSec / static_cast<float>(_workSpeedMultiplier + 1)) {
    Spawn();
    _currentTimer = 0;
  }
}

void PickableSourceSpawner::Spawn() {
  if (!_poolerSO || !_stackingPoint) return;
  Pickable* p = _poolerSO->TakeFromPool();
  if (!p) return;
  p->transform().SetPositionAndRotation(transform().position(), engine::Quaternion::Identity());
  // The size before push_back is the new pickable's slot in the grid, so the first one goes to
  // slot 0.
  JumpOrganized(*p, *_stackingPoint, static_cast<int>(SpawnedPickables.size()));
  SpawnedPickables.push_back(p);
}

engine::Task PickableSourceSpawner::CollectFromPlayer(
    engine::Ref<Inventory::InventoryManager> carrier) {
  return HandOver(carrier, this, _pickingTime);
}

engine::Task HandOver(engine::Ref<Inventory::InventoryManager> carrier,
                      engine::Ref<PickableCollectorBase> pile, float interval) {
  // Both references are tested again after every wait, because carrier or pile may be destroyed
  // meanwhile. An empty pile does not end the loop; it is looked at again after the interval.
  while (carrier && pile) {
    if (carrier->CanTakePickable(pile->GetPool())) {
      if (Pickable* top = pile->GetPickable()) carrier->AddPickable(top);
      co_await engine::Wait::Seconds(interval);
    } else {
      co_await engine::Wait::NextFrame();
    }
  }
}

}  // namespace Stackyard::Pickables
