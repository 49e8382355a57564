#pragma once
// An idle spin-and-bob for a display item: a full turn about y every 2 s and a 1-unit bob up and
// down every second, both looping for ever. The tweens are made the first time it is enabled and
// kept: disabling pauses them, enabling again resumes them where they stood.

#include "engine/core/behaviour.h"
#include "engine/tween/tween.h"

namespace Stackyard::Helpers {

class InteractableTweener : public engine::Behaviour {
  ENGINE_TYPE_NAMED(InteractableTweener, "Stackyard.Helpers.InteractableTweener", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<InteractableTweener>& t) {
    t.Field("_tweenRotateEase", &InteractableTweener::_tweenRotateEase)
        .Field("_tweenMoveEase", &InteractableTweener::_tweenMoveEase);
  }

  engine::Tween rotateTween() const { return _rotateTween; }
  engine::Tween moveTween() const { return _moveTween; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ease _tweenRotateEase = engine::Ease::Linear;
  engine::Ease _tweenMoveEase = engine::Ease::InOutSine;
  engine::Tween _moveTween;
  engine::Tween _rotateTween;
  bool made_ = false;
};

// Asks the platform for a frame rate when its object is created (60 unless set).
class FrameRateUnlocker : public engine::Behaviour {
  ENGINE_TYPE_NAMED(FrameRateUnlocker, "Stackyard.Helpers.FrameRateUnlocker", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<FrameRateUnlocker>& t) {
    t.Field("_targetFrameRate", &FrameRateUnlocker::_targetFrameRate);
  }

 protected:
  void OnCreate() override;

 private:
  int _targetFrameRate = 60;
};

}  // namespace Stackyard::Helpers
