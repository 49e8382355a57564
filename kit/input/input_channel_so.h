#pragma once
// The kit's input channel: a shared asset through which the joystick publishes and the mover and
// the walk animation listen, so none of them knows the others.
//
//   JoystickUpdate(value)   every frame while the pointer is held, and (0, 0) on release; each
//                           axis in [−1, 1]
//   PointerDown, PointerUp, Tap   the pointer's press, release, and a release within
//                                 UIJoystick::TAP_THRESHOLD seconds of the press
//   SetActiveInput(active)  shows or hides the joystick (scenes raise it, e.g. during a cut-scene)
// Nothing in the kit listens to PointerDown, PointerUp or Tap; they are there for scenes.

#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/reflection.h"
#include "engine/math/vector2.h"

namespace Stackyard::Input {

class InputChannelSO : public engine::Asset {
  ENGINE_TYPE_NAMED(InputChannelSO, "Stackyard.Input.InputChannelSO", engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<InputChannelSO>& t);

  // Each raises its event with the argument (listeners run inside the call).
  void OnJoystickUpdated(engine::Vector2 value) { JoystickUpdate.Invoke(value); }
  void OnPointerDown() { PointerDown.Invoke(); }
  void OnPointerUp() { PointerUp.Invoke(); }
  void OnTap() { Tap.Invoke(); }
  void OnSetActiveInput(bool activeness) { SetActiveInput.Invoke(activeness); }

  engine::Event<engine::Vector2> JoystickUpdate;
  engine::Event<> PointerDown;
  engine::Event<> PointerUp;
  engine::Event<> Tap;
  engine::Event<bool> SetActiveInput;
};

}  // namespace Stackyard::Input
