#include "engine/tween/tween.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/detail/tween_record.h"
#include "engine/tween/tween_engine.h"

namespace engine {
namespace {

namespace f = tween_flags;

TweenEngine& Engine() { return TweenEngine::Of(World::Get()); }
Vector4 V4(Vector3 v) { return {v.x, v.y, v.z, 0}; }

}  // namespace

TweenRecord* Tween::Record() const { return engine_ ? engine_->Find(index_, generation_) : nullptr; }
const TweenRecord* Tween::Peek() const { return engine_ ? engine_->Peek(index_, generation_) : nullptr; }

bool Tween::IsAlive() const {
  const TweenRecord* r = Peek();
  return r && !(r->flags & f::Killed);
}
bool Tween::IsPlaying() const {
  const TweenRecord* r = Peek();
  return r && (r->flags & f::Playing) && !(r->flags & f::Killed);
}
bool Tween::IsComplete() const {
  const TweenRecord* r = Peek();
  return r && (r->flags & f::Completed);
}
bool Tween::IsStarted() const {
  const TweenRecord* r = Peek();
  return r && (r->flags & f::Started);
}
float Tween::Duration() const {
  const TweenRecord* r = Peek();
  return r ? r->duration : 0;
}
float Tween::Elapsed() const {
  const TweenRecord* r = Peek();
  return r ? r->time : 0;
}
int Tween::CompletedLoops() const {
  const TweenRecord* r = Peek();
  if (!r || !(r->flags & f::Started)) return 0;
  return (r->flags & f::Completed) ? (r->loops < 0 ? 0 : r->loops) : (r->loopIndex < 0 ? 0 : r->loopIndex);
}

Tween& Tween::WithEase(Ease ease) {
  if (TweenRecord* r = Record()) r->ease = ease;
  return *this;
}
Tween& Tween::WithEase(Ease ease, float overshootOrAmplitude, float period) {
  if (TweenRecord* r = Record()) {
    r->ease = ease;
    r->easeParam = overshootOrAmplitude;
    r->easePeriod = period;
  }
  return *this;
}
Tween& Tween::WithCurve(Curve curve) {
  if (TweenRecord* r = Record()) {
    r->ease = Ease::Custom;
    engine_->ExtrasAt(index_).curve = std::move(curve);
  }
  return *this;
}
Tween& Tween::Loop(int loops, LoopKind kind) {
  if (TweenRecord* r = Record()) {
    r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    r->loopKind = kind;
  }
  return *this;
}
Tween& Tween::AfterDelay(float seconds) {
  if (TweenRecord* r = Record()) r->delay = seconds > 0 ? seconds : 0;
  return *this;
}
Tween& Tween::Relative(bool relative) {
  if (TweenRecord* r = Record()) {
    if (relative) r->flags |= f::Relative;
    else r->flags &= static_cast<uint16_t>(~f::Relative);
  }
  return *this;
}
Tween& Tween::From() {
  if (TweenRecord* r = Record()) r->flags |= f::From;
  return *this;
}
Tween& Tween::Snapping(bool snap) {
  if (TweenRecord* r = Record()) {
    if (snap) r->flags |= f::Snap;
    else r->flags &= static_cast<uint16_t>(~f::Snap);
  }
  return *this;
}
Tween& Tween::WithRotationMode(RotationMode mode) {
  if (TweenRecord* r = Record()) r->rotationMode = mode;
  return *this;
}
Tween& Tween::KeepWhenComplete() {
  if (TweenRecord* r = Record()) r->flags &= static_cast<uint16_t>(~f::AutoKill);
  return *this;
}
Tween& Tween::Paused() {
  if (TweenRecord* r = Record()) r->flags &= static_cast<uint16_t>(~f::Playing);
  return *this;
}
Tween& Tween::BindTo(Object* owner) {
  if (TweenRecord* r = Record()) {
    if (r->flags & f::HasTarget) {
      Log::Error("a tween of a transform already dies with its target; BindTo is for value tweens and sequences");
      return *this;
    }
    if (owner) {
      r->target = owner->handle();
      r->flags |= f::HasTarget;
    }
  }
  return *this;
}
Tween& Tween::WithTimeScale(float scale) {
  if (TweenRecord* r = Record()) r->timeScale = scale;
  return *this;
}

#define TWEEN_CALLBACK(Name, member)                      \
  Tween& Tween::Name(std::function<void()> callback) {    \
    if (TweenRecord* r = Record()) {                      \
      r->flags |= f::HasCallbacks;                        \
      engine_->ExtrasAt(index_).member = std::move(callback); \
    }                                                     \
    return *this;                                         \
  }
TWEEN_CALLBACK(WhenStarted, onStart)
TWEEN_CALLBACK(WhenUpdated, onUpdate)
TWEEN_CALLBACK(WhenCompleted, onComplete)
TWEEN_CALLBACK(WhenKilled, onKill)
#undef TWEEN_CALLBACK

Tween& Tween::ChangeValues(float from, float to) {
  TweenRecord* r = Record();
  if (!r) return *this;
  if (r->kind != TweenKind::Float && r->kind != TweenKind::Int) {
    Log::Error("ChangeValues is for float and int value tweens");
    return *this;
  }
  r->start.x = from;
  r->input.x = to;
  r->flags |= f::HasFrom;
  r->flags &= static_cast<uint16_t>(~(f::Relative | f::From));
  if (r->flags & f::Started) {
    r->from.x = from;
    r->to.x = to;
  }
  return *this;
}

void Tween::Play() {
  if (TweenRecord* r = Record())
    if (!(r->flags & (f::Killed | f::Completed))) r->flags |= f::Playing;
}
void Tween::Pause() {
  if (TweenRecord* r = Record()) r->flags &= static_cast<uint16_t>(~f::Playing);
}
void Tween::Restart() {
  if (Record()) engine_->Restart(index_, true);
}
void Tween::Rewind() {
  if (Record()) engine_->Restart(index_, false);
}
void Tween::Complete() {
  if (Record()) engine_->Complete(index_);
}
void Tween::Kill(bool complete) {
  if (Record()) engine_->Kill(index_, complete, false);
}

Sequence& Sequence::Append(Tween tween) {
  if (TweenRecord* r = Record()) engine_->AddToSequence(index_, tween, r->duration);
  return *this;
}
Sequence& Sequence::Join(Tween tween) {
  if (Record()) engine_->AddToSequence(index_, tween, engine_->ExtrasAt(index_).lastJoinAt);
  return *this;
}
Sequence& Sequence::Insert(float time, Tween tween) {
  if (Record()) engine_->AddToSequence(index_, tween, time);
  return *this;
}
Sequence& Sequence::AppendCall(std::function<void()> call) {
  if (TweenRecord* r = Record()) engine_->AddCall(index_, r->duration, std::move(call));
  return *this;
}
Sequence& Sequence::InsertCall(float time, std::function<void()> call) {
  if (Record()) engine_->AddCall(index_, time, std::move(call));
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  if (TweenRecord* r = Record()) r->duration += seconds > 0 ? seconds : 0;
  return *this;
}

// ---- shortcuts ----------------------------------------------------------------------------

namespace tween {
namespace {

Tween Transformed(TweenKind kind, Transform& t, Vector4 input, float duration, int count = 0,
                  float param = 0, uint16_t flags = 0) {
  TweenEngine& e = Engine();
  Tween tw = TweenAccess::Create(e, kind, duration, t.handle(), true);
  TweenRecord& r = *TweenAccess::RecordOf(e, tw);
  r.input = input;
  r.count = count;
  r.param = param;
  r.flags |= flags;
  return tw;
}

Tween Valued(TweenKind kind, Vector4 input, float duration, TweenRecord*& record, TweenExtras*& extras) {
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
Tween Scale(Transform& t, float to, float duration) { return Scale(t, Vector3{to, to, to}, duration); }
Tween PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Transformed(TweenKind::PunchPosition, t, V4(punch), duration, vibrato, elasticity);
}
Tween PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Transformed(TweenKind::PunchRotation, t, V4(punch), duration, vibrato, elasticity);
}
Tween PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
  return Transformed(TweenKind::PunchScale, t, V4(punch), duration, vibrato, elasticity);
}
Tween ShakePosition(Transform& t, Vector3 strength, float duration, int vibrato, float randomness, bool fadeOut) {
  return Transformed(TweenKind::ShakePosition, t, V4(strength), duration, vibrato, randomness,
                     fadeOut ? f::FadeOut : 0);
}
Tween ShakeRotation(Transform& t, Vector3 strength, float duration, int vibrato, float randomness, bool fadeOut) {
  return Transformed(TweenKind::ShakeRotation, t, V4(strength), duration, vibrato, randomness,
                     fadeOut ? f::FadeOut : 0);
}
Tween ShakeScale(Transform& t, Vector3 strength, float duration, int vibrato, float randomness, bool fadeOut) {
  return Transformed(TweenKind::ShakeScale, t, V4(strength), duration, vibrato, randomness,
                     fadeOut ? f::FadeOut : 0);
}
Tween Jump(Transform& t, Vector3 to, float power, int jumps, float duration) {
  return Transformed(TweenKind::Jump, t, V4(to), duration, jumps, power);
}
Tween LocalJump(Transform& t, Vector3 to, float power, int jumps, float duration) {
  return Transformed(TweenKind::LocalJump, t, V4(to), duration, jumps, power);
}

Tween Float(std::function<float()> get, FloatSetter set, float to, float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Float, {to, 0, 0, 0}, duration, r, x);
  x->getFloat = std::move(get);
  *TweenAccess::FloatSetterOf(Engine(), tw) = std::move(set);
  return tw;
}
Tween Float(float from, float to, float duration, FloatSetter set) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Float, {to, 0, 0, 0}, duration, r, x);
  r->start.x = from;
  r->flags |= f::HasFrom;
  *TweenAccess::FloatSetterOf(Engine(), tw) = std::move(set);
  return tw;
}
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
  if (TweenRecord* r = TweenAccess::RecordOf(Engine(), tw)) {
    r->start.x = from;
    r->flags |= f::HasFrom;
  }
  return tw;
}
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
Tween Vector(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Vector, {to.x, to.y, 0, 0}, duration, r, x);
  x->getVector = [get = std::move(get)] { Vector2 v = get(); return Vector4{v.x, v.y, 0, 0}; };
  x->setVector = [set = std::move(set)](Vector4 v) { set({v.x, v.y}); };
  return tw;
}
Tween Vector(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Vector, V4(to), duration, r, x);
  x->getVector = [get = std::move(get)] { return V4(get()); };
  x->setVector = [set = std::move(set)](Vector4 v) { set({v.x, v.y, v.z}); };
  return tw;
}
Tween Vector(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 to, float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Vector, to, duration, r, x);
  x->getVector = std::move(get);
  x->setVector = std::move(set);
  return tw;
}
Tween Colour(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
  TweenRecord* r;
  TweenExtras* x;
  Tween tw = Valued(TweenKind::Vector, {to.r, to.g, to.b, to.a}, duration, r, x);
  x->getVector = [get = std::move(get)] { Color c = get(); return Vector4{c.r, c.g, c.b, c.a}; };
  x->setVector = [set = std::move(set)](Vector4 v) { set(Color{v.x, v.y, v.z, v.w}); };
  return tw;
}

Sequence NewSequence() { return Engine().CreateSequence(); }

Tween After(float seconds, std::function<void()> call) {
  TweenEngine& e = Engine();
  Tween tw = TweenAccess::Create(e, TweenKind::Call, 0, {}, false);
  TweenAccess::RecordOf(e, tw)->delay = seconds > 0 ? seconds : 0;
  TweenAccess::ExtrasOf(e, tw)->call = std::move(call);
  return tw;
}

int KillAllOf(Object* target, bool complete) { return Engine().KillAllOf(target, complete); }
int PauseAllOf(Object* target) { return Engine().PauseAllOf(target); }
int PlayAllOf(Object* target) { return Engine().PlayAllOf(target); }

}  // namespace tween
}  // namespace engine
