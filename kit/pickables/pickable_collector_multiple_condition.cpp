/*
 * Checks recipes and runs the station's rounds. OnCreate copies the recipe into a list of missing
 * counts and a list of whole counts, matched by index. The task of each carrier inside lowers the
 * same missing counts, so several carriers fill one round together, and ProduceOutput refills them
 * from the whole counts once none is left.
 */
#include "kit/pickables/pickable_collector_multiple_condition.h"

#include "engine/core/time.h"
#include "kit/helpers/arcade_idle_helper.h"

namespace Stackyard::Pickables {

void PickableCollectorMultipleConditionRuleset::Describe(
    engine::TypeBuilder<PickableCollectorMultipleConditionRuleset>& t) {
  t.Field("TypeCountPairs", &PickableCollectorMultipleConditionRuleset::TypeCountPairs)
      .Field("OutputPooler", &PickableCollectorMultipleConditionRuleset::OutputPooler);
}

// A recipe without pairs is done before anything is delivered; a recipe naming a type twice
// would count one of its entries for ever; a pair without a type can never be delivered.
std::string PickableCollectorMultipleConditionRuleset::Problem() const {
  // Reports the first problem only. For types A, B, A the inner loop stops at i = 2, j = 0 and
  // names [0] and [2]. The missing-type test comes first, so two empty pairs are not reported as
  // duplicates.
  if (TypeCountPairs.empty())
    return "TypeCountPairs: the recipe names no pickable type; give at least one type and count";
  for (size_t i = 0; i < TypeCountPairs.size(); ++i) {
    if (!TypeCountPairs[i].PickablePooler)
      return "TypeCountPairs[" + std::to_string(i) + "] names no pickable type";
    for (size_t j = 0; j < i; ++j)
      if (TypeCountPairs[j].PickablePooler == TypeCountPairs[i].PickablePooler)
        return "TypeCountPairs[" + std::to_string(j) + "] and [" + std::to_string(i) +
               "] name the same type; give each type once with its whole count";
  }
  return {};
}

void PickableCollectorMultipleConditionRuleset::OnEnable() {
  if (path().empty()) return;  // built in code: filled in after creation
  std::string problem = Problem();
  if (!problem.empty()) throw engine::ContentError(path() + ": " + problem);
}

bool PickableCollectorMultipleConditionRuleset::Contains(const PickablePoolerSO* type) const {
  for (auto& pair : TypeCountPairs)
    if (pair.PickablePooler.Get() == type) return true;
  return false;
}

void PickableCollectorMultipleCondition::Describe(
    engine::TypeBuilder<PickableCollectorMultipleCondition>& t) {
  t.Field("Collected", &PickableCollectorMultipleCondition::Collected)
      .Field("Produced", &PickableCollectorMultipleCondition::Produced)
      .Field("Ruleset", &PickableCollectorMultipleCondition::Ruleset)
      .Field("_modifiedStockpilePoint",
             &PickableCollectorMultipleCondition::_modifiedStockpilePoint)
      .Field("_stockpileEveryXSec", &PickableCollectorMultipleCondition::_stockpileEveryXSec)
      .Field("_jumpHeight", &PickableCollectorMultipleCondition::_jumpHeight);
}

void PickableCollectorMultipleCondition::OnCreate() {
  _neededResources.clear();
  recipeCounts_.clear();
  if (!Ruleset) return;
  for (auto& pair : Ruleset->TypeCountPairs) {
    _neededResources.emplace_back(pair.PickablePooler.Get(), pair.Count);
    recipeCounts_.push_back(pair.Count);
  }
}

// Zero means either that the type is fully delivered for this round or that the recipe does not
// name it.
int PickableCollectorMultipleCondition::MissingCount(const PickablePoolerSO* type) const {
  for (auto& [t, missing] : _neededResources)
    if (t == type) return missing;
  return 0;
}

engine::Task PickableCollectorMultipleCondition::CollectFromPlayer(
    engine::Ref<Inventory::InventoryManager> carrier) {
  while (carrier) {
    // A frame either adds time or tries a take. At 0.3 s with frames of 0.125 s, three frames
    // bring the timer to 0.375 and the fourth takes. The timer stays full while the carrier has
    // nothing wanted, so a fitting item is then taken without a new wait.
    if (_currentStockpilingTimer < _stockpileEveryXSec) {
      _currentStockpilingTimer += engine::Time::FrameTime();
    } else {
      PickablePoolerSO* wanted = nullptr;
      for (auto& [type, missing] : _neededResources)
        if (missing >= 1 && carrier->ContainsPickable(type)) {
          wanted = type;
          break;
        }
      Pickable* taken = nullptr;
      // A failed take changes neither count nor timer, so the next frame tries again.
      if (wanted && carrier->TakePickable(wanted, taken)) {
        Helpers::ArcadeIdleHelper::JumpToDisappearIntoPool(*taken, transform(), _jumpHeight, 1,
                                                           JumpDuration);
        // The count drops as soon as the item is taken, without waiting for its jump to end.
        int left = 0;
        for (auto& [type, missing] : _neededResources)
          if (type == wanted) left = --missing;
        Collected.Invoke(wanted, left);
        // Zero left of this type need not end the round: ProduceOutput returns while another type
        // is still missing.
        if (left <= 0) ProduceOutput();
        _currentStockpilingTimer = 0;
      }
    }
    co_await engine::Wait::NextFrame();
  }
}

void PickableCollectorMultipleCondition::ProduceOutput() {
  for (auto& [type, missing] : _neededResources)
    if (missing >= 1) return;
  PickablePoolerSO* output = GetPool();
  if (output && _modifiedStockpilePoint) {
    if (Pickable* made = output->TakeFromPool()) {
      // A pooled object stays where it was last left, so it is moved to the station before its
      // jump starts.
      made->transform().SetPosition(transform().position());
      // The size before the push is the new item's slot: with four waiting, it lands in slot 4,
      // counted from 0.
      JumpOrganized(*made, *_modifiedStockpilePoint, static_cast<int>(SpawnedPickables.size()));
      SpawnedPickables.push_back(made);
    }
  }
  // The round restarts even when no output could be made. Refilling comes before Produced, so a
  // listener asking MissingCount sees the new round's counts.
  for (size_t i = 0; i < _neededResources.size(); ++i)
    _neededResources[i].second = recipeCounts_[i];
  Produced.Invoke();
}

}  // namespace Stackyard::Pickables
