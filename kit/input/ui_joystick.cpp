#include "kit/input/ui_joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace Stackyard::Input {

void UIJoystick::Describe(engine::TypeBuilder<UIJoystick>& t) {
  t.Field("_background", &UIJoystick::_background)
      .Field("_inputChannelSO", &UIJoystick::_inputChannelSO)
      .Field("_pressedOpacity", &UIJoystick::_pressedOpacity)
      .Field("_maxRange", &UIJoystick::_maxRange)
      .Field("_horizontalAxisEnabled", &UIJoystick::_horizontalAxisEnabled)
      .Field("_verticalAxisEnabled", &UIJoystick::_verticalAxisEnabled)
      .Field("_isCenterDynamic", &UIJoystick::_isCenterDynamic)
      .OnLoaded(&UIJoystick::ClampSettings);
}

void UIJoystick::ClampSettings() {
  _pressedOpacity = std::clamp(_pressedOpacity, 0.0f, 1.0f);
  _maxRange = std::clamp(_maxRange, 10.0f, 500.0f);
}

void UIJoystick::OnCreate() {
  if (engine::ScreenGroup* base = _background.Get()) {
    _initialOpacity = base->alpha();
    if (base->transform().childCount() > 0) _knobTransform = base->transform().child(0);
  } else {
    engine::Log::Error("UIJoystick on \"" + sceneObject().name() +
                       "\": no _background is set; nothing is shown");
  }
  // Kept until destroyed, so a hidden joystick can be shown again.
  subscribedChannel_ = _inputChannelSO;
  if (auto* channel = subscribedChannel_.Get())
    channel->SetActiveInput.AddListener(this, &UIJoystick::OnSetActiveInput);
}

void UIJoystick::OnDestroy() {
  if (auto* channel = subscribedChannel_.Get())
    channel->SetActiveInput.RemoveListener(this, &UIJoystick::OnSetActiveInput);
}

void UIJoystick::OnDisable() {
  if (auto* world = engine::World::Current()) {
    engine::Input& input = world->input();
    input.fingerDown.RemoveListener(this, &UIJoystick::FingerDown);
    input.fingerUpdate.RemoveListener(this, &UIJoystick::FingerUpdate);
    input.fingerUp.RemoveListener(this, &UIJoystick::FingerUp);
  }
  if (IsPressed()) Release(false);
}

void UIJoystick::OnSetActiveInput(bool active) {
  sceneObject().SetActive(active);
}

void UIJoystick::PlaceAt(engine::SceneObject& o, engine::Vector2 screen) const {
  if (auto* canvas = o.GetComponentInParent<engine::Canvas>())
    canvas->PlaceAtScreenPoint(o, screen);
  else
    o.transform().SetPosition({screen.x, screen.y, 0});
}

// The primary pointer is the first finger on the screen (the mouse is finger 0 without a touch
// screen), followed from its press to its release. It is read from the input's finger events,
// which arrive at the start of the frame: a finger that touches and lifts within one frame is
// gone from the list of fingers by the time Update runs, but its events still come, and it
// counts as a press and a release in that frame, with one value in between.
void UIJoystick::FingerDown(const engine::Finger& f) {
  if (pointer_ >= 0 || !IsLive()) return;
  pointer_ = f.index;
  downPending_ = true;
  pointerAt_ = f.screenPosition;
}

void UIJoystick::FingerUpdate(const engine::Finger& f) {
  if (f.index == pointer_) pointerAt_ = f.screenPosition;
}

void UIJoystick::FingerUp(const engine::Finger& f) {
  if (f.index != pointer_) return;
  upPending_ = true;
  pointerAt_ = f.screenPosition;
}

void UIJoystick::OnEnable() {
  engine::Input& input = engine::World::Get().input();
  input.fingerDown.AddListener(this, &UIJoystick::FingerDown);
  input.fingerUpdate.AddListener(this, &UIJoystick::FingerUpdate);
  input.fingerUp.AddListener(this, &UIJoystick::FingerUp);
}

void UIJoystick::Update() {
  if (pointer_ < 0) return;
  const bool wentDown = downPending_, released = upPending_;
  downPending_ = upPending_ = false;
  InputChannelSO* channel = _inputChannelSO.Get();
  if (wentDown) {
    if (channel) channel->OnPointerDown();
    _neutralPosition = pointerAt_;
    if (engine::ScreenGroup* base = _background.Get()) {
      PlaceAt(base->sceneObject(), pointerAt_);
      base->SetAlpha(_pressedOpacity);
    }
  }
  // Held, also on the frame it went down (even when it lifted in that same frame).
  if (!released || wentDown) {
    CalculateJoystickValue(pointerAt_);
    _touchTime += engine::Time::FrameTime();
    if (channel && (_horizontalAxisEnabled || _verticalAxisEnabled))
      channel->OnJoystickUpdated(_joystickValue);
  }
  if (released) Release(true);
}

void UIJoystick::Release(bool raiseTap) {
  pointer_ = -1;
  downPending_ = upPending_ = false;
  InputChannelSO* channel = _inputChannelSO.Get();
  if (channel) channel->OnPointerUp();
  if (raiseTap && _touchTime <= TAP_THRESHOLD && channel) channel->OnTap();
  _touchTime = 0;
  _newJoystickPosition = {_neutralPosition.x, _neutralPosition.y, 0};
  if (engine::Transform* knob = _knobTransform.Get())
    PlaceAt(knob->sceneObject(), _neutralPosition);
  _joystickValue = {0, 0};
  if (channel) channel->OnJoystickUpdated(_joystickValue);
  if (engine::ScreenGroup* base = _background.Get()) base->SetAlpha(_initialOpacity);
}

void UIJoystick::CalculateJoystickValue(engine::Vector2 pointer) {
  engine::Vector2 d = pointer - _neutralPosition;
  if (d.SqrMagnitude() > _maxRange * _maxRange) d = d.Normalized() * _maxRange;
  const float x = _horizontalAxisEnabled ? d.x : 0;
  const float y = _verticalAxisEnabled ? d.y : 0;
  auto scaled = [this](float v) {
    if (_maxRange == 0) return 0.0f;
    float e = std::min(std::fabs(v) / _maxRange, 1.0f);
    return v < 0 ? -e : e;
  };
  _joystickValue = {scaled(x), scaled(y)};
  _newJoystickPosition = {_neutralPosition.x + x, _neutralPosition.y + y, 0};
  engine::Vector2 knobAt{_newJoystickPosition.x, _newJoystickPosition.y};
  if (_isCenterDynamic) {
    if (engine::ScreenGroup* base = _background.Get()) PlaceAt(base->sceneObject(), knobAt);
    _neutralPosition = knobAt;
  }
  if (engine::Transform* knob = _knobTransform.Get()) PlaceAt(knob->sceneObject(), knobAt);
}

}  // namespace Stackyard::Input
