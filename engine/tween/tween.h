#pragma once
// Tweens: values and transforms changed over time, advanced once per frame in game time
// (after tasks resume, before LateUpdate). Start here:
//
//   tween::Move(brick->transform(), slot, 0.4f).WithEase(Ease::OutQuad).WhenCompleted([=] { … });
//   tween::Float(0, 1, 0.2f, [this](float w) { SetWeight(w); }).KeepWhenComplete().Paused();
//   Sequence s = tween::NewSequence();
//   s.Append(tween::Move(t, a, 1)).Join(tween::Rotate(t, {0, 90, 0}, 1)).AppendCall([] { … });
//
// A Tween is a small handle (copy it freely). Once its tween is killed and recycled the handle
// reads dead and every call on it does nothing, so a stale handle is always safe to use.
//
// Timeline: a tween waits its delay once, then plays its duration `loops` times (−1: for
// ever). It captures its start value when the delay is over (a jump takes its end then too), so
// "relative" and "from" work against the value it finds at that moment.
// Settings (With…, Loop, AfterDelay, Relative, From, …) are meant to be given right after
// creation, before the tween starts; they are ignored on a dead handle.
//
// Callbacks, all on the main thread inside the frame's tween step (or inside the control call
// that caused them):
//   WhenStarted    once, when the delay is over and the start value was taken
//   WhenUpdated    after every step that changed the value
//   WhenCompleted  when the last loop ends (never for endless loops); with auto-kill (the
//                  default) the tween is killed right after
//   WhenKilled     when the tween is killed by Kill, auto-kill or a kill of its target, while
//                  its target (or bound owner) is still there
// Inside any callback it is safe to create tweens and to kill or restart any tween, this one
// and its sequence included. A tween whose target (or bound owner) has been destroyed dies
// quietly: no further value is written and none of its callbacks runs. The members of a
// sequence die so with the sequence's bound owner too.

#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/tween/ease.h"

namespace engine {

class Transform;
class TweenEngine;

enum class LoopKind : uint8_t {
  Restart,      // every loop plays from the start again
  Yoyo,         // every second loop plays backwards
  Incremental,  // every loop continues from where the previous one ended
};

enum class RotationMode : uint8_t {
  Shortest,   // turns the short way to the target rotation (never more than 180°)
  Beyond360,  // blends the Euler angles, so (0, 720, 0) turns twice
  AddWorld,   // adds the angles about the world axes to the start rotation
  AddLocal,   // adds the angles about the object's own axes to the start rotation
};

// What a float tween calls with each new value: any callable taking a float. A small one that
// is plainly copyable and callable as const (a lambda capturing a pointer or `this`, a function
// pointer) is kept as its own bytes, so the tween engine can carry a copy in its frame walk and
// call it without a second look-up; anything else is kept in a std::function. Calling an empty
// setter throws std::bad_function_call.
class FloatSetter {
 public:
  using Bits = uint64_t;               // the bytes of a small setter
  using Call = void (*)(Bits, float);  // calls the setter those bytes hold

  FloatSetter() = default;
  FloatSetter(std::nullptr_t) {}
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FloatSetter> && std::is_invocable_v<F&, float>)
      FloatSetter(F&& f) {
    using D = std::decay_t<F>;
    if constexpr (std::is_trivially_copyable_v<D> && sizeof(D) <= sizeof(Bits) &&
                  alignof(D) <= alignof(Bits) && std::is_invocable_v<const D&, float>) {
      const D copy(std::forward<F>(f));
      std::memcpy(&bits_, &copy, sizeof(D));
      call_ = &CallSmall<D>;
    } else {
      general_ = std::function<void(float)>(std::forward<F>(f));
    }
  }

  explicit operator bool() const { return call_ != nullptr || static_cast<bool>(general_); }
  void operator()(float value) const {
    if (call_)
      call_(bits_, value);
    else
      general_(value);
  }

  // A small setter's call and bytes; nullptr when the setter is kept in a std::function.
  Call smallCall() const { return call_; }
  Bits smallBits() const { return bits_; }

 private:
  template <class D>
  static void CallSmall(Bits bits, float value) {
    alignas(D) unsigned char storage[sizeof(D)];
    std::memcpy(storage, &bits, sizeof(D));
    (*reinterpret_cast<const D*>(storage))(value);
  }

  Call call_ = nullptr;
  Bits bits_ = 0;
  std::function<void(float)> general_;
};

class Tween {
 public:
  Tween() = default;

  bool IsAlive() const;  // not yet killed (a completed tween kept for restart is alive)
  bool IsPlaying() const;
  bool IsComplete() const;
  bool IsStarted() const;
  float Duration() const;  // one loop, without the delay
  float Elapsed() const;   // seconds since the (re)start, delay included
  int CompletedLoops() const;

  // ---- settings (chainable) ----
  Tween& WithEase(Ease ease);
  Tween& WithEase(Ease ease, float overshootOrAmplitude, float period = DEFAULT_ELASTIC_PERIOD);
  Tween& WithCurve(Curve curve);  // eases by a curve authored over progress 0..1
  Tween& Loop(int loops, LoopKind kind = LoopKind::Restart);  // −1: endless
  Tween& AfterDelay(float seconds);
  Tween& Relative(bool relative = true);  // the value given is a change, not a target
  Tween& From();  // the value given is where it starts; it ends at the current one
  Tween& Snapping(bool snap = true);  // rounds moved positions and values to whole units
  Tween& WithRotationMode(RotationMode mode);
  Tween& KeepWhenComplete();     // not killed on completion, so it can be restarted
  Tween& Paused();               // waits for Play() or Restart()
  Tween& BindTo(Object* owner);  // dies quietly with `owner` too (value tweens, sequences)
  Tween& WithTimeScale(float scale);
  Tween& WhenStarted(std::function<void()> callback);
  Tween& WhenUpdated(std::function<void()> callback);
  Tween& WhenCompleted(std::function<void()> callback);
  Tween& WhenKilled(std::function<void()> callback);
  // New start and end of a float or int value tween; takes effect at its next restart.
  Tween& ChangeValues(float from, float to);

  // ---- control ----
  // Restart, Rewind, Complete, Kill(true) and tween::KillAllOf(…, true) run the callbacks they
  // cause before they return. Between frames such a callback can free at once (a scene load or
  // FlushDestroyed runs there and then); the rule is the one inside a frame: whatever runs on a
  // freed target stops quietly, with nothing more written to it and no further callback of its
  // tween (WhenKilled included), and a sequence whose owner is gone runs none of its remaining
  // members or calls.
  void Play();
  void Pause();
  void Restart();   // back to the beginning (start value shown at once) and playing
  void Rewind();    // back to the beginning and paused
  void Complete();  // jumps to the end, with the completion callback (no-op for endless loops)
  void Kill(bool complete = false);

  friend bool operator==(const Tween& a, const Tween& b) {
    return a.engine_ == b.engine_ && a.index_ == b.index_ && a.generation_ == b.generation_;
  }

 protected:
  friend class TweenEngine;
  Tween(TweenEngine* engine, uint32_t index, uint32_t generation)
      : engine_(engine), index_(index), generation_(generation) {}
  struct TweenRecord* Record() const;      // nullptr when dead; for changing the tween
  const struct TweenRecord* Peek() const;  // the same, for reading it

  TweenEngine* engine_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

// A timeline of tweens and calls played as one tween. A tween put into a sequence is driven by
// it from then on (its own Play/Pause no longer matter); it keeps its delay, loops and ease.
class Sequence : public Tween {
 public:
  Sequence() = default;
  Sequence& Append(Tween tween);              // after everything so far
  Sequence& Join(Tween tween);                // at the start of the last appended or inserted
  Sequence& Insert(float time, Tween tween);  // at a time of the sequence
  Sequence& AppendCall(std::function<void()> call);
  Sequence& InsertCall(float time, std::function<void()> call);
  Sequence& AppendInterval(float seconds);

 private:
  friend class TweenEngine;
  using Tween::Tween;
};

// Creation shortcuts on the current world's tween engine. Durations are in seconds of game time;
// angles are Euler angles in degrees.
namespace tween {
Tween Move(Transform& t, Vector3 to, float duration, bool snap = false);
Tween LocalMove(Transform& t, Vector3 to, float duration, bool snap = false);
Tween Rotate(Transform& t, Vector3 to, float duration, RotationMode mode = RotationMode::Shortest);
Tween Rotate(Transform& t, Quaternion to, float duration);
Tween LocalRotate(Transform& t, Vector3 to, float duration,
                  RotationMode mode = RotationMode::Shortest);
Tween LocalRotate(Transform& t, Quaternion to, float duration);
Tween Scale(Transform& t, Vector3 to, float duration);
Tween Scale(Transform& t, float to, float duration);
// Kicks the value by `punch` and lets it swing back to where it was: `vibrato` swings, the
// ones against the kick `elasticity` (0..1) as strong.
Tween PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                    float elasticity = 1);
Tween PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                    float elasticity = 1);
Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                 float elasticity = 1);
// Random jitter of up to `strength` per axis, `vibrato` new directions per second, each at most
// `randomness` degrees away from the opposite of the last; fades out to the start when asked.
Tween ShakePosition(Transform& t, Vector3 strength, float duration, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween ShakeRotation(Transform& t, Vector3 strength, float duration, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween ShakeScale(Transform& t, Vector3 strength, float duration, int vibrato = 10,
                 float randomness = 90, bool fadeOut = true);
// Moves to `to` while hopping `jumps` times, each hop `power` high (world up, or the parent's
// up for LocalJump). The ease applies to the ground path; the hops are even in time.
Tween Jump(Transform& t, Vector3 to, float power, int jumps, float duration);
Tween LocalJump(Transform& t, Vector3 to, float power, int jumps, float duration);

// Value tweens. The getter forms read their start when the delay is over.
Tween Float(std::function<float()> get, FloatSetter set, float to, float duration);
Tween Float(float from, float to, float duration, FloatSetter set);
// Float tweens that write straight into `*value`, which must outlive the tween (or bind the
// tween to the value's owner with BindTo). Without callbacks, snapping, a curve or an own time
// scale these are the cheapest tweens: tens of thousands cost little more than a plain loop
// easing the same values. The first form starts from `*value` when the delay is over.
Tween Float(float* value, float to, float duration);
Tween Float(float from, float to, float duration, float* value);
Tween Int(std::function<int()> get, std::function<void(int)> set, int to, float duration);
Tween Int(int from, int to, float duration, std::function<void(int)> set);
Tween Vector(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to,
             float duration);
Tween Vector(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
             float duration);
Tween Vector(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 to,
             float duration);
Tween Colour(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);

Sequence NewSequence();
// Calls `call` once `seconds` of game time have passed (a tween without a value).
Tween After(float seconds, std::function<void()> call);

// Every tween whose target is `target` (a transform, or a scene object meaning its transform,
// or a bound owner). Returns how many were affected.
int KillAllOf(Object* target, bool complete = false);
int PauseAllOf(Object* target);
int PlayAllOf(Object* target);
}  // namespace tween

}  // namespace engine
