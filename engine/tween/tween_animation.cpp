/*
 * Turns authored settings into one tween on the object's own transform and passes playback
 * commands to it. Build copies the fields into the tween when the component is created, so a later
 * change to a field has no effect until the tween is built again. Play and Restart rebuild a tween
 * that is no longer alive, while the other commands use the handle as it stands.
 */
#include "engine/tween/tween_animation.h"

#include "engine/core/transform.h"

namespace engine {

void TweenAnimation::Describe(TypeBuilder<TweenAnimation>& t) {
  // These strings are the keys content files use, so renaming one breaks the content written with
  // it.
  t.Field("kind", &TweenAnimation::kind)
      .Field("amount", &TweenAnimation::amount)
      .Field("duration", &TweenAnimation::duration)
      .Field("delay", &TweenAnimation::delay)
      .Field("ease", &TweenAnimation::ease)
      .Field("overshoot", &TweenAnimation::overshoot)
      .Field("period", &TweenAnimation::period)
      .Field("loops", &TweenAnimation::loops)
      .Field("loopKind", &TweenAnimation::loopKind)
      .Field("rotationMode", &TweenAnimation::rotationMode)
      .Field("relative", &TweenAnimation::relative)
      .Field("from", &TweenAnimation::from)
      .Field("vibrato", &TweenAnimation::vibrato)
      .Field("elasticity", &TweenAnimation::elasticity)
      .Field("randomness", &TweenAnimation::randomness)
      .Field("fadeOut", &TweenAnimation::fadeOut)
      .Field("jumpPower", &TweenAnimation::jumpPower)
      .Field("jumps", &TweenAnimation::jumps)
      .Field("playOnStart", &TweenAnimation::playOnStart)
      .Action("Play", &TweenAnimation::Play)
      .Action("Pause", &TweenAnimation::Pause)
      .Action("Restart", &TweenAnimation::Restart)
      .Action("Rewind", &TweenAnimation::Rewind)
      .Action("Complete", &TweenAnimation::Complete);
}

void TweenAnimation::Build() {
  Transform& t = transform();
  using K = TweenAnimationKind;
  // There is no default: a kind without a case would leave the old handle in place for the
  // settings below.
  switch (kind) {
    case K::Move:
      tween_ = tween::Move(t, amount, duration);
      break;
    case K::LocalMove:
      tween_ = tween::LocalMove(t, amount, duration);
      break;
    case K::Rotate:
      tween_ = tween::Rotate(t, amount, duration, rotationMode);
      break;
    case K::LocalRotate:
      tween_ = tween::LocalRotate(t, amount, duration, rotationMode);
      break;
    case K::Scale:
      tween_ = tween::Scale(t, amount, duration);
      break;
    case K::PunchPosition:
      tween_ = tween::PunchPosition(t, amount, duration, vibrato, elasticity);
      break;
    case K::PunchRotation:
      tween_ = tween::PunchRotation(t, amount, duration, vibrato, elasticity);
      break;
    case K::PunchScale:
      tween_ = tween::PunchScale(t, amount, duration, vibrato, elasticity);
      break;
    case K::ShakePosition:
      tween_ = tween::ShakePosition(t, amount, duration, vibrato, randomness, fadeOut);
      break;
    case K::ShakeRotation:
      tween_ = tween::ShakeRotation(t, amount, duration, vibrato, randomness, fadeOut);
      break;
    case K::ShakeScale:
      tween_ = tween::ShakeScale(t, amount, duration, vibrato, randomness, fadeOut);
      break;
    case K::Jump:
      tween_ = tween::Jump(t, amount, jumpPower, jumps, duration);
      break;
    case K::LocalJump:
      tween_ = tween::LocalJump(t, amount, jumpPower, jumps, duration);
      break;
  }
  // Ease shapes moves, turns, scales and a jump's ground path; Apply gives punches and shakes the
  // raw progress instead.
  tween_.WithEase(ease, overshoot, period)
      .Loop(loops, loopKind)
      .AfterDelay(delay)
      .Relative(relative)
      .KeepWhenComplete();
  // Swaps the ends: a relative move of 2 found at 5 runs from 7 to 5. Punches, shakes and jumps
  // ignore it.
  if (from) tween_.From();
}

void TweenAnimation::OnCreate() {
  Build();
  // Held before its first step, so the start value is taken when it first plays.
  if (!playOnStart) tween_.Paused();
}

void TweenAnimation::OnDestroy() {
  // Ends the tween with its component, so no later step writes to the transform.
  tween_.Kill();
}

void TweenAnimation::Play() {
  // A tween whose step threw was killed, for instance.
  if (!tween_.IsAlive()) Build();
  tween_.Play();
}
void TweenAnimation::Pause() {
  tween_.Pause();
}
void TweenAnimation::Restart() {
  if (!tween_.IsAlive()) Build();
  tween_.Restart();
}
void TweenAnimation::Rewind() {
  tween_.Rewind();
}
void TweenAnimation::Complete() {
  tween_.Complete();
}

void RegisterTweenTypes() {
  TweenAnimation::StaticType();
}

}  // namespace engine
