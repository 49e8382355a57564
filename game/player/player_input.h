#pragma once
// A floating joystick: where a finger touched down is the centre, its offset the deflection.
// Offsets inside the dead zone are ignored until the finger has once left it; deflections are
// clamped to `max`. Every deflection goes two ways: to the player controller as a direction on
// the ground plane (the `input` event: screen right is world +X, screen up world +Z) and to the
// rest of the game as an InputEvent (the joystick overlay draws it).
//
// A finger that went down on a button (claimed, see engine/core/input.h) is a tap and steers
// nothing. Full deflection is max ÷ 100; the joystick overlay puts the knob that many rim radii
// from its centre, so content keeps max at 100 for the knob to reach the rim exactly.
//
// The three handlers are actions, so a scene wires the touch source's finger events to them.

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/input.h"

class PlayerInput : public engine::Behaviour {
  ENGINE_TYPE(PlayerInput, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<PlayerInput>& t);

  float deadzone = 0;                    // scaled screen units
  float max = 150;                       // scaled screen units
  engine::Event<engine::Vector3> input;  // runtime only: the player controller listens

  bool InputAllowed() const { return inputAllowed_; }
  void SetInputAllowed(bool allowed) { inputAllowed_ = allowed; }

  void OnFingerDown(engine::Finger finger);
  void OnFingerUpdate(engine::Finger finger);
  void OnFingerUp(engine::Finger finger);

  bool currentTouchOutOfDeadzone() const { return currentTouchOutOfDeadzone_; }

 private:
  bool inputAllowed_ = false;
  bool currentTouchOutOfDeadzone_ = false;
};
