#pragma once
// The touch source a scene wires to: forwards the world's finger events (input.h) to its own
// authored events, so content connects them to handlers such as a joystick's OnFingerUpdate.
// Each event passes the Finger on to actions that take one.

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/input.h"

namespace engine {

class TouchInput : public Behaviour {
  ENGINE_TYPE(TouchInput, Behaviour)
 public:
  static void Describe(TypeBuilder<TouchInput>& t) {
    t.Field("onFingerDown", &TouchInput::onFingerDown)
        .Field("onFingerUpdate", &TouchInput::onFingerUpdate)
        .Field("onFingerUp", &TouchInput::onFingerUp);
  }

  Event<Finger> onFingerDown;
  Event<Finger> onFingerUpdate;  // every frame for every finger on the screen
  Event<Finger> onFingerUp;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Down(const Finger& f) { onFingerDown.Invoke(f); }
  void Updated(const Finger& f) { onFingerUpdate.Invoke(f); }
  void Up(const Finger& f) { onFingerUp.Invoke(f); }
};

}  // namespace engine
