/*
 * Keeps labels in step with a recipe station's counts. Loading finds the station and checks the
 * labels against its recipe; creation ties each recipe type to its label; from then on the
 * station's Collected and Produced events drive the text. The type-to-label list is filled in
 * OnCreate alone, so the event handlers can reach only the types the recipe held at that moment.
 */
#include "kit/pickables/multiple_condition_monitor.h"

#include <string>

#include "engine/core/log.h"

namespace Stackyard::Pickables {

void MultipleConditionMonitor::Describe(engine::TypeBuilder<MultipleConditionMonitor>& t) {
  // CheckTexts reads the station reference that FindCollector may fill, hence the order of the two
  // hooks.
  t.Field("_pickableCollectorMultipleCondition",
          &MultipleConditionMonitor::_pickableCollectorMultipleCondition)
      .Field("_itemCountTexts", &MultipleConditionMonitor::_itemCountTexts)
      .OnLoaded(&MultipleConditionMonitor::FindCollector)
      .OnLoaded(&MultipleConditionMonitor::CheckTexts);
}

void MultipleConditionMonitor::FindCollector() {
  if (!_pickableCollectorMultipleCondition)
    _pickableCollectorMultipleCondition =
        GetComponentInParent<PickableCollectorMultipleCondition>(true);
}

void MultipleConditionMonitor::CheckTexts() {
  PickableCollectorMultipleCondition* collector = _pickableCollectorMultipleCondition.Get();
  if (!collector || !collector->Ruleset) return;
  const auto* ruleset = collector->Ruleset.Get();
  const size_t pairs = ruleset->TypeCountPairs.size();
  // Two labels for a recipe of three pairs throw here; without a station or ruleset the check is
  // skipped above.
  if (_itemCountTexts.size() == pairs) return;
  throw engine::ContentError("_itemCountTexts: " + std::to_string(_itemCountTexts.size()) +
                             " text field" + (_itemCountTexts.size() == 1 ? "" : "s") +
                             " for the " + std::to_string(pairs) + " pair" +
                             (pairs == 1 ? "" : "s") + " of the recipe " +
                             (ruleset->path().empty() ? ruleset->name() : ruleset->path()) +
                             "; give one text field per recipe pair, in recipe order");
}

void MultipleConditionMonitor::OnCreate() {
  _pickableMonitors.clear();
  PickableCollectorMultipleCondition* collector = _pickableCollectorMultipleCondition.Get();
  if (!collector || !collector->Ruleset) return;
  const auto& pairs = collector->Ruleset->TypeCountPairs;
  if (_itemCountTexts.size() != pairs.size()) {
    engine::Log::Error(
        "Not enough text fields to monitor! Add new text fields so monitor can show them");
    return;
  }
  // Label i belongs to pair i; this index match is the only link between them, so reordering
  // either list relabels the counts.
  for (size_t i = 0; i < pairs.size(); ++i)
    _pickableMonitors.emplace_back(pairs[i].PickablePooler.Get(), _itemCountTexts[i]);
  ShowRecipe();
}

void MultipleConditionMonitor::ShowRecipe() {
  PickableCollectorMultipleCondition* collector = _pickableCollectorMultipleCondition.Get();
  if (!collector || !collector->Ruleset) return;
  // Matches by type, not by index, and skips a label that is unset or gone.
  for (auto& pair : collector->Ruleset->TypeCountPairs)
    for (auto& [type, label] : _pickableMonitors)
      if (type == pair.PickablePooler.Get() && label) label->SetText(std::to_string(pair.Count));
}

void MultipleConditionMonitor::OnEnable() {
  if (auto* c = _pickableCollectorMultipleCondition.Get()) {
    c->Collected.AddListener(this, &MultipleConditionMonitor::OnCollected);
    c->Produced.AddListener(this, &MultipleConditionMonitor::OnProduced);
  }
}

// Mirrors OnEnable, so a monitor switched off and on again holds one registration per event, not
// two.
void MultipleConditionMonitor::OnDisable() {
  if (auto* c = _pickableCollectorMultipleCondition.Get()) {
    c->Collected.RemoveListener(this, &MultipleConditionMonitor::OnCollected);
    c->Produced.RemoveListener(this, &MultipleConditionMonitor::OnProduced);
  }
}

// After a count mismatch the map is empty and every event is ignored: the error line says why.
void MultipleConditionMonitor::OnCollected(PickablePoolerSO* type, int missing) {
  for (auto& [t, label] : _pickableMonitors)
    if (t == type && label) label->SetText(std::to_string(missing));
}

// The delivery that ends a round raises Collected before Produced: a lone pair with Count 3 shows
// 2, 1, 0, then 3 again.
void MultipleConditionMonitor::OnProduced() {
  ShowRecipe();
}

}  // namespace Stackyard::Pickables
