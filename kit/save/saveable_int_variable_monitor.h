#pragma once
// Shows a saveable integer in an on-screen text: while enabled, every change of the variable
// writes the new value in decimal. It does not show the value on being enabled; it waits for
// the next change (the save manager's restore raises one on the first frame).

#include "engine/core/behaviour.h"
#include "engine/ui/label.h"
#include "kit/save/saveable_runtime_int_variable.h"

namespace Stackyard::Save {

class SaveableIntVariableMonitor : public engine::Behaviour {
  ENGINE_TYPE_NAMED(SaveableIntVariableMonitor, "Stackyard.Save.SaveableIntVariableMonitor",
                    engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<SaveableIntVariableMonitor>& t);

  // Sets the watched variable. It does not move a running subscription: call it before the
  // monitor is enabled.
  void Initialize(SaveableRuntimeIntVariable* intVariable) { _monitorVariable = intVariable; }
  void SetText(engine::Label* text) { _monitorText = text; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnValueChanged(int32_t value);

  engine::Ref<SaveableRuntimeIntVariable> _monitorVariable;
  engine::Ref<engine::Label> _monitorText;
  engine::Ref<SaveableRuntimeIntVariable> subscribed_;  // the variable listened to while enabled
};

}  // namespace Stackyard::Save
