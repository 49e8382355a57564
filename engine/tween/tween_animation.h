#pragma once
// An authored tween on an object: what a structure plays when it is hit, an idle bob, a pulse.
// It is made once (at creation) and kept after completing, so Restart can replay it from its
// beginning any number of times; the start value is the one found when it first plays.
//
//   { "component": "TweenAnimation", "kind": "PunchScale", "amount": [0.1, 0.1, 0.1],
//     "duration": 0.2, "playOnStart": false }

#include <utility>

#include "engine/core/behaviour.h"
#include "engine/tween/tween.h"

namespace engine {

enum class TweenAnimationKind {
  Move,
  LocalMove,
  Rotate,
  LocalRotate,
  Scale,
  PunchPosition,
  PunchRotation,
  PunchScale,
  ShakePosition,
  ShakeRotation,
  ShakeScale,
  Jump,
  LocalJump,
};

template <>
struct EnumNames<TweenAnimationKind> {
  static constexpr std::pair<const char*, TweenAnimationKind> entries[] = {
      {"Move", TweenAnimationKind::Move},
      {"LocalMove", TweenAnimationKind::LocalMove},
      {"Rotate", TweenAnimationKind::Rotate},
      {"LocalRotate", TweenAnimationKind::LocalRotate},
      {"Scale", TweenAnimationKind::Scale},
      {"PunchPosition", TweenAnimationKind::PunchPosition},
      {"PunchRotation", TweenAnimationKind::PunchRotation},
      {"PunchScale", TweenAnimationKind::PunchScale},
      {"ShakePosition", TweenAnimationKind::ShakePosition},
      {"ShakeRotation", TweenAnimationKind::ShakeRotation},
      {"ShakeScale", TweenAnimationKind::ShakeScale},
      {"Jump", TweenAnimationKind::Jump},
      {"LocalJump", TweenAnimationKind::LocalJump}};
};
template <>
struct EnumNames<LoopKind> {
  static constexpr std::pair<const char*, LoopKind> entries[] = {
      {"Restart", LoopKind::Restart},
      {"Yoyo", LoopKind::Yoyo},
      {"Incremental", LoopKind::Incremental}};
};
template <>
struct EnumNames<RotationMode> {
  static constexpr std::pair<const char*, RotationMode> entries[] = {
      {"Shortest", RotationMode::Shortest},
      {"Beyond360", RotationMode::Beyond360},
      {"AddWorld", RotationMode::AddWorld},
      {"AddLocal", RotationMode::AddLocal}};
};

class TweenAnimation : public Behaviour {
  ENGINE_TYPE(TweenAnimation, Behaviour)
 public:
  static void Describe(TypeBuilder<TweenAnimation>& t);

  // Authored.
  TweenAnimationKind kind = TweenAnimationKind::PunchScale;
  Vector3 amount;  // target, change (relative), punch or shake strength; degrees for rotations
  float duration = 1;
  float delay = 0;
  Ease ease = Ease::OutQuad;
  float overshoot = DEFAULT_OVERSHOOT;  // back eases: overshoot; elastic eases: amplitude
  float period = DEFAULT_ELASTIC_PERIOD;
  int loops = 1;  // −1: endless
  LoopKind loopKind = LoopKind::Restart;
  RotationMode rotationMode = RotationMode::Shortest;
  bool relative = false;
  bool from = false;
  int vibrato = 10;       // punches and shakes
  float elasticity = 1;   // punches
  float randomness = 90;  // shakes
  bool fadeOut = true;    // shakes
  float jumpPower = 1;    // jumps
  int jumps = 1;
  bool playOnStart = true;

  void Play();
  void Pause();
  void Restart();  // from its beginning, playing (made again if it was killed)
  void Rewind();
  void Complete();
  Tween tween() const { return tween_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Build();
  Tween tween_;
};

// Makes the tween library's component types known by name to content files.
void RegisterTweenTypes();

}  // namespace engine
