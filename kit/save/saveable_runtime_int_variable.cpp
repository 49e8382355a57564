/*
 * Add and RestoreState both go through SetRuntimeValue, which stores the value before raising
 * ValueChanged, so a listener that reads the variable already sees the new number.
 */
#include "kit/save/saveable_runtime_int_variable.h"

#include "engine/core/log.h"

namespace Stackyard::Save {

void SaveableRuntimeIntVariable::Describe(engine::TypeBuilder<SaveableRuntimeIntVariable>& t) {
  t.Field("_initialValue", &SaveableRuntimeIntVariable::_initialValue)
      .Range(0, MAX_INITIAL_VALUE)
      .Field("ValueChanged", &SaveableRuntimeIntVariable::ValueChanged)
      .Action("SetRuntimeValue", &SaveableRuntimeIntVariable::SetRuntimeValue)
      .Action("Add", &SaveableRuntimeIntVariable::Add)
      .State(&SaveableRuntimeIntVariable::_runtimeValue);
}

void SaveableRuntimeIntVariable::SetRuntimeValue(int32_t value) {
  _runtimeValue = value;
  ValueChanged.Invoke(value);
}

void SaveableRuntimeIntVariable::Add(int32_t amount) {
  // The sum is taken unsigned because signed overflow is undefined: 2147483647 plus 1 becomes
  // -2147483648.
  SetRuntimeValue(
      static_cast<int32_t>(static_cast<uint32_t>(_runtimeValue) + static_cast<uint32_t>(amount)));
}

void SaveableRuntimeIntVariable::RestoreState(const std::any& state) {
  // The pointer form of any_cast yields null on another type, an int64_t included, instead of
  // throwing.
  if (const int32_t* value = std::any_cast<int32_t>(&state)) {
    SetRuntimeValue(*value);
    return;
  }
  engine::Log::Error(name() + ": a saved value must be a whole number; the value is left at " +
                     std::to_string(_runtimeValue));
}

}  // namespace Stackyard::Save
