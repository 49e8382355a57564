#pragma once
// A shared integer that survives between runs: money, carried counts, anything a scene lists in
// its SaveablesList. Any component may read and set it and listen to ValueChanged; the save
// manager restores it at start and writes it on pause and quit.
//
//   {"asset": "Stackyard.Save.SaveableRuntimeIntVariable", "_guid": "6f1c…", "_initialValue": 50}
// The kit's variables count things (money, carried items): an _initialValue outside 0 to
// MAX_INITIAL_VALUE is refused when the asset loads.

#include <cstdint>

#include "engine/core/event.h"
#include "kit/save/saveable_so.h"

namespace Stackyard::Save {

class SaveableRuntimeIntVariable : public SaveableSO {
  ENGINE_TYPE_NAMED(SaveableRuntimeIntVariable, "Stackyard.Save.SaveableRuntimeIntVariable",
                    SaveableSO)
 public:
  static void Describe(engine::TypeBuilder<SaveableRuntimeIntVariable>& t);
  static constexpr int32_t MAX_INITIAL_VALUE = 1000000000;

  int32_t RuntimeValue() const { return _runtimeValue; }
  // Stores the value and raises ValueChanged with it, every time, also when it did not change.
  void SetRuntimeValue(int32_t value);
  // RuntimeValue + amount (wrapping like the 32-bit int it is), with ValueChanged.
  void Add(int32_t amount);

  int32_t InitialValue() const { return _initialValue; }
  void SetInitialValue(int32_t value) { _initialValue = value; }

  std::any GetDefaultValue() const override { return _initialValue; }
  // Takes a 32-bit int (anything else is logged and ignored) as the RuntimeValue.
  void RestoreState(const std::any& state) override;
  std::any CaptureState() const override { return _runtimeValue; }

  // The new value, after every set. Listeners may set the variable again; that raises the event
  // again, inside this call.
  engine::Event<int32_t> ValueChanged;

 private:
  int32_t _initialValue = 0;
  int32_t _runtimeValue = 0;  // not part of the asset file: 0 until restored or set
};

}  // namespace Stackyard::Save
