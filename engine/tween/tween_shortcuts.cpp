// The creation shortcuts: a new tween on the current world's engine, its record filled in from
// the arguments before the handle is given back.
#include <functional>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/detail/tween_record.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_engine.h"

namespace engine {
namespace {

namespace f = tween_flags;

// The world is looked up on each call, so a shortcut acts on whichever world is current at that
// moment, and the engine is added if that world has none yet.
TweenEngine& Engine() {
  return TweenEngine::Of(World::Get());
}
// Widens to the four-component form that a record's `input` takes; the unused w is 0.
Vector4 V4(Vector3 v) {
  return {v.x, v.y, v.z, 0};
}

}  // namespace

namespace tween {
namespace {

// Common path for the transform tweens. The handle goes in as the target, so the by-target calls
// find the tween and Render kills it quietly once the transform is gone. `count` and `param` are
// stored as given, and what they mean depends on the kind: vibrato or jumps in the first,
// elasticity, randomness or jump power in the second.
Tween Transformed(TweenKind kind, Transform& t, Vector4 input, float duration, int count = 0,
                  float param = 0, uint16_t flags = 0) {
  TweenEngine& e = Engine();
  Tween tw = TweenAccess::Create(e, kind, duration, t.handle(), true);
  TweenRecord& r = *TweenAccess::RecordOf(e, tw);
  r.input = input;
  r.count = count;
  r.param = param;
  // Added to the flags Create has set; a plain assignment would drop Playing, AutoKill, Listed and
  // HasTarget.
  r.flags |= flags;
  return tw;
}

// Common path for tweens that write through a setter or pointer. They are created without a
// target, so as made they are passed over by the by-target calls, and TargetAlive holds for them.
// The record and extras come back through the last two arguments for the caller to finish.
Tween Valued(TweenKind kind, Vector4 input, float duration, TweenRecord*& record,
             TweenExtras*& extras) {
  TweenEngine& e = Engine();
  Tween tw = TweenAccess::Create(e, kind, duration, {}, false);
  record = TweenAccess::RecordOf(e, tw);
  extras = TweenAccess::ExtrasOf(e, tw);
  record->input = input;
  return tw;
}

}  // namespace

Tween Move(Transform& t, Vector3 to, float duration, bool snap) {
  return Transformed(TweenKind::Move, t, V4(to), duration, 0, 0, snap ? f::Snap : 0);
}
Tween LocalMove(Transform& t, Vector3 to, float duration, bool snap) {
  return Transformed(TweenKind::LocalMove, t, V4(to), duration, 0, 0, snap ? f::Snap : 0);
}
Tween Rotate(Transform& t, Vector3 to, float duration, RotationMode mode) {
  return Transformed(TweenKind::Rotate, t, V4(to), duration).WithRotationMode(mode);
}
// The quaternion is reduced to Euler angles first, and the mode is fixed to Shortest.
Tween Rotate(Transform& t, Quaternion to, float duration) {
  return Rotate(t, to.EulerAngles(), duration, RotationMode::Shortest);
}
Tween LocalRotate(Transform& t, Vector3 to, float duration, RotationMode mode) {
  return Transformed(TweenKind::LocalRotate, t, V4(to), duration).WithRotationMode(mode);
}
Tween LocalRotate(Transform& t, Quaternion to, float duration) {
  return LocalRotate(t, to.EulerAngles(), duration, RotationMode::Shortest);
}
Tween Scale(Transform& t, Vector3 to, float duration) {
  return Transformed(TweenKind::Scale, t, V4(to), duration);
}
// One factor for all three axes: Scale(t, 2, 1) is the same as scaling to {2, 2, 2} over one
// second.
Tween Scale(Transform& t, float to, float duration) {
  return Scale(t, Vector3{to, to, to}, duration);
}
// `input` carries the punch vector here, not a destination as it does for Move.
Tween PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Transformed(TweenKind::PunchPosition, t, V4(punch), duration, vibrato, elasticity);
}
Tween PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Transformed(TweenKind::PunchRotation, t, V4(punch), duration, vibrato, elasticity);
}
Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Transformed(TweenKind::PunchScale, t, V4(punch), duration, vibrato, elasticity);
}
// `input` carries the strength per axis. The fade is only a flag on the record, so it needs no
// further field.
Tween ShakePosition(Transform& t, Vector3 strength, float duration, int vibrato, float randomness,
                    bool fadeOut) {
  return Transformed(TweenKind::ShakePosition, t, V4(strength), duration, vibrato, randomness,
                     fadeOut ? f::FadeOut : 0);
}
Tween ShakeRotation(Transform& t, Vector3 strength, float duration, int vibrato, float randomness,
                    bool fadeOut) {
  return Transformed(TweenKind::ShakeRotation, t, V4(strength), duration, vibrato, randomness,
                     fadeOut ? f::FadeOut : 0);
}
Tween ShakeScale(Transform& t, Vector3 strength, float duration, int vibrato, float randomness,
                 bool fadeOut) {
  return Transformed(TweenKind::ShakeScale, t, V4(strength), duration, vibrato, randomness,
                     fadeOut ? f::FadeOut : 0);
}
// The arguments change places on the way: `jumps` goes into count and `power` into param, though
// the caller gives the power first.
Tween Jump(Transform& t, Vector3 to, float power, int jumps, float duration) {
  return Transformed(TweenKind::Jump, t, V4(to), duration, jumps, power);
}
Tween LocalJump(Transform& t, Vector3 to, float power, int jumps, float duration) {
  return Transformed(TweenKind::LocalJump, t, V4(to), duration, jumps, power);
}

// No start is written and HasFrom stays unset, as the getter is there to supply it. The setter is
// not kept in the extras but in its own array, hence the separate FloatSetterOf.
Tween Float(std::function<float()> get, FloatSetter set, float to, float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Float, {to, 0, 0, 0}, duration, r, x);
  x->getFloat = std::move(get);
  *TweenAccess::FloatSetterOf(Engine(), tw) = std::move(set);
  return tw;
}
// HasFrom marks start.x as already given, so this form needs no getter.
Tween Float(float from, float to, float duration, FloatSetter set) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Float, {to, 0, 0, 0}, duration, r, x);
  r->start.x = from;
  r->flags |= f::HasFrom;
  *TweenAccess::FloatSetterOf(Engine(), tw) = std::move(set);
  return tw;
}
// The record keeps the bare pointer and has no target to watch, so the float must outlive the
// tween, or the tween must be killed first. A null pointer logs an error and returns an empty
// handle.
Tween Float(float* value, float to, float duration) {
  if (!value) {
    Log::Error("tween::Float needs a float to write; no tween was made");
    return Tween();
  }
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Float, {to, 0, 0, 0}, duration, r, x);
  r->value = value;
  return tw;
}
Tween Float(float from, float to, float duration, float* value) {
  Tween tw = Float(value, to, duration);
  // The test covers a null `value`, for which the call above made no tween and there is no record
  // to fill.
  if (TweenRecord* r = TweenAccess::RecordOf(Engine(), tw)) {
    r->start.x = from;
    r->flags |= f::HasFrom;
  }
  return tw;
}
// Whole numbers travel as floats, with the getter wrapped to fit getFloat. A float holds integers
// exactly only up to 16,777,216; an end value of 16,777,217 is stored as 16,777,216.
Tween Int(std::function<int()> get, std::function<void(int)> set, int to, float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Int, {static_cast<float>(to), 0, 0, 0}, duration, r, x);
  x->getFloat = [get = std::move(get)] { return static_cast<float>(get()); };
  x->setInt = std::move(set);
  return tw;
}
Tween Int(int from, int to, float duration, std::function<void(int)> set) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Int, {static_cast<float>(to), 0, 0, 0}, duration, r, x);
  r->start.x = static_cast<float>(from);
  r->flags |= f::HasFrom;
  x->setInt = std::move(set);
  return tw;
}
// All vector sizes share one kind working on Vector4. The getter is wrapped to pad with zeros and
// the setter to drop z and w, so the caller's functions see only Vector2.
Tween Vector(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to,
             float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Vector, {to.x, to.y, 0, 0}, duration, r, x);
  x->getVector = [get = std::move(get)] {
    Vector2 v = get();
    return Vector4{v.x, v.y, 0, 0};
  };
  x->setVector = [set = std::move(set)](Vector4 v) { set({v.x, v.y}); };
  return tw;
}
Tween Vector(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
             float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Vector, V4(to), duration, r, x);
  x->getVector = [get = std::move(get)] { return V4(get()); };
  x->setVector = [set = std::move(set)](Vector4 v) { set({v.x, v.y, v.z}); };
  return tw;
}
// Already in the stored form, so both functions are moved in without a wrapper.
Tween Vector(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 to,
             float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Vector, to, duration, r, x);
  x->getVector = std::move(get);
  x->setVector = std::move(set);
  return tw;
}
// A colour runs as a Vector tween, with r, g, b and a carried in x, y, z and w.
Tween Colour(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Vector, {to.r, to.g, to.b, to.a}, duration, r, x);
  x->getVector = [get = std::move(get)] {
    Color c = get();
    return Vector4{c.r, c.g, c.b, c.a};
  };
  x->setVector = [set = std::move(set)](Vector4 v) { set(Color{v.x, v.y, v.z, v.w}); };
  return tw;
}

Sequence NewSequence() {
  return Engine().CreateSequence();
}

// A tween of zero duration whose delay is the wait. With After(2, fn), Render goes to RenderDelay
// while the time is below 2; from 2 on PointOf reports it finished at once, and Finish fires
// `call`, then onComplete, then kills it unless AutoKill is off or it belongs to a sequence.
Tween After(float seconds, std::function<void()> call) {
  TweenEngine& e = Engine();
  Tween tw = TweenAccess::Create(e, TweenKind::Call, 0, {}, false);
  // A negative wait becomes 0, so the call is due at the tween's first step.
  TweenAccess::RecordOf(e, tw)->delay = seconds > 0 ? seconds : 0;
  TweenAccess::ExtrasOf(e, tw)->call = std::move(call);
  return tw;
}

int KillAllOf(Object* target, bool complete) {
  return Engine().KillAllOf(target, complete);
}
int PauseAllOf(Object* target) {
  return Engine().PauseAllOf(target);
}
int PlayAllOf(Object* target) {
  return Engine().PlayAllOf(target);
}

}  // namespace tween
}  // namespace engine
