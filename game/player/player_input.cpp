#include "game/player/player_input.h"

#include "foundation/events/central_bus.h"
#include "game/events.h"

void PlayerInput::Describe(engine::TypeBuilder<PlayerInput>& t) {
  t.Field("deadzone", &PlayerInput::deadzone)
      .Field("max", &PlayerInput::max)
      .Action("OnFingerDown", &PlayerInput::OnFingerDown)
      .Action("OnFingerUpdate", &PlayerInput::OnFingerUpdate)
      .Action("OnFingerUp", &PlayerInput::OnFingerUp);
}

void PlayerInput::OnFingerDown(engine::Finger) {
  currentTouchOutOfDeadzone_ = false;
}

void PlayerInput::OnFingerUpdate(engine::Finger finger) {
  if (finger.claimed) return;  // it went down on a button: a tap, not a drag
  engine::Vector2 d =
      (finger.screenPosition - finger.startScreenPosition) * engine::Input::ScalingFactor();
  if (d.SqrMagnitude() > max * max) d = d.Normalized() * max;
  // Exactly on the dead zone's rim does not count as out of it.
  if (!currentTouchOutOfDeadzone_ && d.Magnitude() <= deadzone) return;
  currentTouchOutOfDeadzone_ = true;
  engine::Vector2 v = d / 100.0f;
  input.Invoke({v.x, 0, v.y});
  Kavel::Events::InputEvent e;
  e.input = v;
  Kavel::Events::CentralBus::Raise(e);
}

void PlayerInput::OnFingerUp(engine::Finger) {
  currentTouchOutOfDeadzone_ = false;
  input.Invoke(engine::Vector3::Zero());
  Kavel::Events::CentralBus::Raise(Kavel::Events::InputEvent{});
}
