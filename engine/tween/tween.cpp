// The handles: a Tween's (and a Sequence's) reads, settings and control calls, each on the
// live record of its tween, or nothing once the tween is dead.
#include "engine/tween/tween.h"

#include "engine/core/log.h"
#include "engine/tween/detail/tween_record.h"
#include "engine/tween/tween_engine.h"

namespace engine {
namespace {

namespace f = tween_flags;

}  // namespace

// Gives nullptr for a default-built handle, which has no engine. Fetch the record through here or
// Peek rather than straight from the pool: a laned tween's clock runs in the engine's walk, and
// these look-ups bring the record up to date.
TweenRecord* Tween::Record() const {
  return engine_ ? engine_->Find(index_, generation_) : nullptr;
}
const TweenRecord* Tween::Peek() const {
  return engine_ ? engine_->Peek(index_, generation_) : nullptr;
}

// A record can still be found after Killed is set on it, so finding one is not enough.
bool Tween::IsAlive() const {
  const TweenRecord* r = Peek();
  return r && !(r->flags & f::Killed);
}
bool Tween::IsPlaying() const {
  const TweenRecord* r = Peek();
  return r && (r->flags & f::Playing) && !(r->flags & f::Killed);
}
// Does not test Killed, unlike the two above, so a killed tween whose record is still found can
// report completion.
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
// loopIndex counts from 0, so it equals the number of loops finished before the one showing: in
// the third of 3 loops it is 2, and after completion the result is 3. The -1 before the first
// loop, and an endless count, read as 0.
int Tween::CompletedLoops() const {
  const TweenRecord* r = Peek();
  if (!r || !(r->flags & f::Started)) return 0;
  return (r->flags & f::Completed) ? (r->loops < 0 ? 0 : r->loops)
                                   : (r->loopIndex < 0 ? 0 : r->loopIndex);
}

// Leaves easeParam and easePeriod alone, so values from an earlier call of the longer form still
// apply.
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
// The curve goes into the extras and Custom selects it. A later WithEase switches away but leaves
// the curve stored.
Tween& Tween::WithCurve(Curve curve) {
  if (TweenRecord* r = Record()) {
    r->ease = Ease::Custom;
    engine_->ExtrasAt(index_).curve = std::move(curve);
  }
  return *this;
}
Tween& Tween::Loop(int loops, LoopKind kind) {
  if (TweenRecord* r = Record()) {
    // Any negative count becomes -1 (endless) and 0 becomes 1, so a count of zero loops is never
    // stored.
    r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    r->loopKind = kind;
  }
  return *this;
}
Tween& Tween::AfterDelay(float seconds) {
  // A negative or NaN delay fails the comparison and becomes 0.
  if (TweenRecord* r = Record()) r->delay = seconds > 0 ? seconds : 0;
  return *this;
}
Tween& Tween::Relative(bool relative) {
  if (TweenRecord* r = Record()) {
    if (relative)
      r->flags |= f::Relative;
    else
      r->flags &= static_cast<uint16_t>(~f::Relative);
  }
  return *this;
}
// Has no switch to turn it off again; among these settings only ChangeValues clears the flag.
Tween& Tween::From() {
  if (TweenRecord* r = Record()) r->flags |= f::From;
  return *this;
}
Tween& Tween::Snapping(bool snap) {
  if (TweenRecord* r = Record()) {
    if (snap)
      r->flags |= f::Snap;
    else
      r->flags &= static_cast<uint16_t>(~f::Snap);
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
    // A tween has room for one target. The first BindTo sets HasTarget itself, so a second call is
    // refused here too. A null owner is ignored without a message.
    if (r->flags & f::HasTarget) {
      Log::Error(
          "a tween of a transform already dies with its target; BindTo is for value tweens and "
          "sequences");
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

// Each setter replaces the callback set before. HasCallbacks is raised even for an empty function
// and keeps a float tween out of the compact lane, whose walk serves only tweens without
// callbacks.
#define TWEEN_CALLBACK(Name, member)                          \
  Tween& Tween::Name(std::function<void()> callback) {        \
    if (TweenRecord* r = Record()) {                          \
      r->flags |= f::HasCallbacks;                            \
      engine_->ExtrasAt(index_).member = std::move(callback); \
    }                                                         \
    return *this;                                             \
  }
TWEEN_CALLBACK(WhenStarted, onStart)
TWEEN_CALLBACK(WhenUpdated, onUpdate)
TWEEN_CALLBACK(WhenCompleted, onComplete)
TWEEN_CALLBACK(WhenKilled, onKill)
#undef TWEEN_CALLBACK

Tween& Tween::ChangeValues(float from, float to) {
  TweenRecord* r = Record();
  if (!r) return *this;
  // Only x of the vectors is written below, which is where float and int tweens keep their value.
  if (r->kind != TweenKind::Float && r->kind != TweenKind::Int) {
    Log::Error("ChangeValues is for float and int value tweens");
    return *this;
  }
  r->start.x = from;
  r->input.x = to;
  // Both ends are now given as absolute values, so the start need not be read from a getter, and
  // Relative or From would reinterpret them.
  r->flags |= f::HasFrom;
  r->flags &= static_cast<uint16_t>(~(f::Relative | f::From));
  // Once started, the path has already been fixed in from and to, so changing the creation values
  // alone would not reach it.
  if (r->flags & f::Started) {
    r->from.x = from;
    r->to.x = to;
  }
  return *this;
}

// A completed tween stays stopped here; Restart is the way to run it again.
void Tween::Play() {
  if (TweenRecord* r = Record())
    if (!(r->flags & (f::Killed | f::Completed))) r->flags |= f::Playing;
}
void Tween::Pause() {
  if (TweenRecord* r = Record()) r->flags &= static_cast<uint16_t>(~f::Playing);
}
// Record serves only as the check for a live handle; the engine does the work by index. The flag
// tells Restart (true, playing) from Rewind (false, paused).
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

// The sequence's duration so far is the start time of the new tween. After a 1 s tween at 0, the
// next Append starts at 1, and a Join following that also starts at 1.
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
// `time` is passed on as given, without a range check here; the same holds for Insert.
Sequence& Sequence::InsertCall(float time, std::function<void()> call) {
  if (Record()) engine_->AddCall(index_, time, std::move(call));
  return *this;
}
// Only lengthens the sequence, which moves the next Append or AppendCall. lastJoinAt is untouched,
// so a Join after an interval still lines up with the last tween and not with the gap's end.
// Negative seconds add nothing.
Sequence& Sequence::AppendInterval(float seconds) {
  if (TweenRecord* r = Record()) r->duration += seconds > 0 ? seconds : 0;
  return *this;
}

}  // namespace engine
