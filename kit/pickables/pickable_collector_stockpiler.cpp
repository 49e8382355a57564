/*
 * Turns pickables taken from carriers into another type, on two separate timers. CollectFromPlayer
 * takes input from a carrier and appends it to _unmodifiedItems; Update removes the newest entry
 * from the back of that list whenever the conversion timer fills, and adds the product to
 * SpawnedPickables. The two meet only at the list, so conversion goes on after the carrier has
 * left.
 */
#include "kit/pickables/pickable_collector_stockpiler.h"

#include <algorithm>

#include "engine/core/time.h"
#include "kit/helpers/arcade_idle_helper.h"

namespace Stackyard::Pickables {

void PickableCollectorStockpilerRuleset::OnEnable() {
  if (path().empty()) return;  // built in code: filled in after creation
  if (!InputPoolerSO)
    throw engine::ContentError(path() + ": InputPoolerSO: no pickable type to take from carriers");
  if (!OutputPoolerSO)
    throw engine::ContentError(path() + ": OutputPoolerSO: no pickable type to make");
}

void PickableCollectorStockpiler::Describe(engine::TypeBuilder<PickableCollectorStockpiler>& t) {
  t.Field("_ruleset", &PickableCollectorStockpiler::_ruleset)
      .Field("_modifiedStockpilePoint", &PickableCollectorStockpiler::_modifiedStockpilePoint)
      .Field("_unmodifiedStockpilePoint", &PickableCollectorStockpiler::_unmodifiedStockpilePoint)
      .Field("_modifyingTimePerItem", &PickableCollectorStockpiler::_modifyingTimePerItem)
      .Field("_stockpileEveryXSec", &PickableCollectorStockpiler::_stockpileEveryXSec)
      .Implements<IUpgradable>()
      .Action("Upgrade", &PickableCollectorStockpiler::Upgrade)
      .OnLoaded(&PickableCollectorStockpiler::ClampJumpDuration);
}

// A jump into a slot must end before the next take or conversion moves things again.
void PickableCollectorStockpiler::ClampJumpDuration() {
  _modifyingTimePerItem = std::clamp(_modifyingTimePerItem, 0.0f, 10.0f);
  // With the defaults of 1 s per item and 0.2 s per take, longest is min(0.9, 0.18) = 0.18 s, and
  // a longer JumpDuration is cut to that. The max with 0 below keeps the upper bound from falling
  // under the lower one, which std::clamp does not allow.
  float longest = std::min(0.9f * _modifyingTimePerItem, 0.9f * _stockpileEveryXSec);
  JumpDuration = std::clamp(JumpDuration, 0.0f, std::max(longest, 0.0f));
}

engine::Task PickableCollectorStockpiler::CollectFromPlayer(
    engine::Ref<Inventory::InventoryManager> carrier) {
  while (carrier) {
    if (!IsUnmodifiedItemCapacityFull()) {
      if (_currentStockpilingTimer < _stockpileEveryXSec) {
        _currentStockpilingTimer += engine::Time::FrameTime();
      } else if (_ruleset && _unmodifiedStockpilePoint) {
        Pickable* taken = nullptr;
        if (carrier->TakePickable(_ruleset->InputPoolerSO.Get(), taken)) {
          JumpOrganized(*taken, *_unmodifiedStockpilePoint,
                        static_cast<int>(_unmodifiedItems.size()));
          _unmodifiedItems.push_back(taken);
          // Reset only after a successful take: while the carrier has nothing to give, the timer
          // stays full and the take is tried again next frame.
          _currentStockpilingTimer = 0;
        }
      }
    }
    co_await engine::Wait::NextFrame();
  }
}

void PickableCollectorStockpiler::Update() {
  while (!_unmodifiedItems.empty() && !_unmodifiedItems.back()) _unmodifiedItems.pop_back();
  if (_unmodifiedItems.empty()) return;
  // The + 1 lets zero upgrades divide by 1: a 1 s item takes 0.5 s after one upgrade, 0.25 s after
  // three.
  float interval = _modifyingTimePerItem / static_cast<float>(_workSpeedMultiplier + 1);
  if (_currentModifiedItemTimer < interval) {
    _currentModifiedItemTimer += engine::Time::FrameTime();
    return;
  }
  Pickable* old = _unmodifiedItems.back().Get();
  _unmodifiedItems.pop_back();
  // Read before the item is sent off to its pool, so the product starts its jump where its input
  // lay.
  engine::Vector3 where = old->transform().position();
  Helpers::ArcadeIdleHelper::DisappearSlowlyToPool(*old);
  PickablePoolerSO* output = GetPool();
  if (output && _modifiedStockpilePoint) {
    if (Pickable* made = output->TakeFromPool()) {
      made->transform().SetPosition(where);
      JumpOrganized(*made, *_modifiedStockpilePoint, static_cast<int>(SpawnedPickables.size()));
      SpawnedPickables.push_back(made);
    }
  }
  _currentModifiedItemTimer = 0;
}

}  // namespace Stackyard::Pickables
