/*
 * Runs two endless relative tweens on the object's own transform, built on the first enable,
 * paused on disable and resumed after that; a separate component sets the target frame rate once,
 * on creation.
 */
#include "kit/helpers/interactable_tweener.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace Stackyard::Helpers {

namespace tween = engine::tween;

void InteractableTweener::OnEnable() {
  // Both handles must still be alive to resume; if either tween has ended or been killed, a new
  // pair is built.
  if (made_ && _rotateTween.IsAlive() && _moveTween.IsAlive()) {
    _rotateTween.Play();
    _moveTween.Play();
    return;
  }
  made_ = true;
  // Blended through the Euler angles, so a relative (0, 360, 0) is a whole turn, not none.
  _rotateTween =
      tween::Rotate(transform(), engine::Vector3{0, 360, 0}, 2, engine::RotationMode::Beyond360)
          .Relative()
          .Loop(-1, engine::LoopKind::Restart)
          .KeepWhenComplete()
          .WithEase(_tweenRotateEase);
  _moveTween = tween::Move(transform(), engine::Vector3{0, 1, 0}, 1)
                   .Relative()
                   .Loop(-1, engine::LoopKind::Yoyo)
                   .KeepWhenComplete()
                   .WithEase(_tweenMoveEase);
}

void InteractableTweener::OnDisable() {
  tween::PauseAllOf(&transform());
}

void FrameRateUnlocker::OnCreate() {
  engine::Time::SetTargetFrameRate(_targetFrameRate);
}

}  // namespace Stackyard::Helpers
