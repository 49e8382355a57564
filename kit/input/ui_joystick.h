#pragma once
// The kit's floating joystick. Wherever the primary pointer (the first finger on the screen, or
// the left mouse button) goes down, the joystick base appears under it and turns to
// `_pressedOpacity`; its first child, the knob, follows the pointer up to `_maxRange` screen
// pixels from the centre. While held it publishes the value on the input channel every frame,
// each axis scaled on its own (a diagonal at full range gives about (0.71, 0.71)); on release it
// publishes (0, 0), raises Tap when the press lasted TAP_THRESHOLD seconds or less, and fades
// back to the base's opacity at creation.
//
// The base is `_background`, a ScreenGroup on an object below a Canvas; positions are screen
// pixels (origin bottom left). SetActiveInput on the channel shows or hides the joystick's
// object; hidden, it reads no input, and a press it was following ends there (the value (0, 0)
// is published, so nothing keeps walking on a joystick that is gone).

#include "engine/core/behaviour.h"
#include "engine/core/input.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen_group.h"
#include "kit/input/input_channel_so.h"

namespace Stackyard::Input {

class UIJoystick : public engine::Behaviour {
  ENGINE_TYPE_NAMED(UIJoystick, "Stackyard.Input.UIJoystick", engine::Behaviour)
 public:
  static constexpr float TAP_THRESHOLD = 0.2f;  // seconds
  static void Describe(engine::TypeBuilder<UIJoystick>& t);

  engine::Vector2 JoystickValue() const { return _joystickValue; }
  engine::Vector2 NeutralPosition() const { return _neutralPosition; }
  bool IsPressed() const { return pointer_ >= 0; }

  // Scene settings (content sets them by name).
  engine::Ref<engine::ScreenGroup> _background;
  engine::Ref<InputChannelSO> _inputChannelSO;
  float _pressedOpacity = 0.5f;
  float _maxRange = 50;  // screen pixels
  bool _horizontalAxisEnabled = true;
  bool _verticalAxisEnabled = true;
  bool _isCenterDynamic = false;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void OnSetActiveInput(bool active);
  void FingerDown(const engine::Finger& f);
  void FingerUpdate(const engine::Finger& f);
  void FingerUp(const engine::Finger& f);
  void CalculateJoystickValue(engine::Vector2 pointer);
  void Release(bool raiseTap);
  // Puts an object of the joystick at a screen point.
  void PlaceAt(engine::SceneObject& o, engine::Vector2 screen) const;
  void ClampSettings();

  engine::Ref<engine::Transform> _knobTransform;
  engine::Vector3 _newJoystickPosition;
  engine::Vector2 _joystickValue;
  engine::Vector2 _neutralPosition;
  float _initialOpacity = 1;
  float _touchTime = 0;
  int pointer_ = -1;                              // the finger followed while pressed
  bool downPending_ = false, upPending_ = false;  // seen in this frame's finger events
  engine::Vector2 pointerAt_;
  engine::Ref<InputChannelSO> subscribedChannel_;
};

}  // namespace Stackyard::Input
