/*
 * Keeps a label in step with a variable by listening to its change event between enabling and
 * disabling.
 */
#include "kit/save/saveable_int_variable_monitor.h"

#include <string>

namespace Stackyard::Save {

void SaveableIntVariableMonitor::Describe(engine::TypeBuilder<SaveableIntVariableMonitor>& t) {
  t.Field("_monitorVariable", &SaveableIntVariableMonitor::_monitorVariable)
      .Field("_monitorText", &SaveableIntVariableMonitor::_monitorText);
}

void SaveableIntVariableMonitor::OnEnable() {
  // Remembered separately because Initialize may change _monitorVariable while enabled; OnDisable
  // then still removes the listener from the variable it was added to.
  subscribed_ = _monitorVariable;
  if (auto* v = subscribed_.Get())
    v->ValueChanged.AddListener(this, &SaveableIntVariableMonitor::OnValueChanged);
}

void SaveableIntVariableMonitor::OnDisable() {
  if (auto* v = subscribed_.Get())
    v->ValueChanged.RemoveListener(this, &SaveableIntVariableMonitor::OnValueChanged);
  subscribed_ = nullptr;
}

void SaveableIntVariableMonitor::OnValueChanged(int32_t value) {
  if (auto* text = _monitorText.Get()) text->SetText(std::to_string(value));
}

}  // namespace Stackyard::Save
