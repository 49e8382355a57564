#pragma once
// Shows on screen how many of each recipe type a recipe station still misses: one text field per
// recipe pair, in recipe order. Without a station set, the nearest one on its own object or an
// ancestor is taken when the content loads; a monitor loaded with more or fewer text fields than
// its station's recipe has pairs is a load error (one set up in code logs it when created).

#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/ui/label.h"
#include "kit/pickables/pickable_collector_multiple_condition.h"

namespace Stackyard::Pickables {

class MultipleConditionMonitor : public engine::Behaviour {
  ENGINE_TYPE_NAMED(MultipleConditionMonitor, "Stackyard.Pickables.MultipleConditionMonitor",
                    engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<MultipleConditionMonitor>& t);

  engine::Ref<PickableCollectorMultipleCondition> _pickableCollectorMultipleCondition;
  std::vector<engine::Ref<engine::Label>> _itemCountTexts;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void FindCollector();
  void CheckTexts();
  void OnCollected(PickablePoolerSO* type, int missing);
  void OnProduced();
  void ShowRecipe();

  std::vector<std::pair<PickablePoolerSO*, engine::Ref<engine::Label>>> _pickableMonitors;
};

}  // namespace Stackyard::Pickables
