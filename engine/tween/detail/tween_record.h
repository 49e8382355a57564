#pragma once
// The tween engine's record of one tween, private to engine/tween. Hot fields, read every frame,
// sit in TweenRecord; callbacks and other rarely touched data sit in TweenExtras, kept in a
// parallel pool so the frame's walk over the records stays compact. Also here: the engine's
// inline record look-ups and the narrow door the creation shortcuts use (TweenAccess).

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/curve.h"
#include "engine/math/vector4.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_engine.h"

namespace engine {

enum class TweenKind : uint8_t {
  Float,
  Int,
  Vector,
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
  Call,
  Sequence,
};

namespace tween_flags {
constexpr uint16_t Playing = 1 << 0;
constexpr uint16_t Started = 1 << 1;
constexpr uint16_t Completed = 1 << 2;
constexpr uint16_t Killed = 1 << 3;
constexpr uint16_t AutoKill = 1 << 4;
constexpr uint16_t InSequence = 1 << 5;
constexpr uint16_t HasTarget = 1 << 6;
constexpr uint16_t Relative = 1 << 7;
constexpr uint16_t From = 1 << 8;
constexpr uint16_t Snap = 1 << 9;
constexpr uint16_t HasFrom = 1 << 10;  // value tween with an explicit start
constexpr uint16_t FadeOut = 1 << 11;
constexpr uint16_t HasCallbacks = 1 << 12;  // some callback is set
constexpr uint16_t EulerPath = 1 << 13;     // rotation blended through Euler angles
// The engine's own bookkeeping: listed in the top-level walk, back in the pool.
constexpr uint16_t Listed = 1 << 14;
constexpr uint16_t Free = 1 << 15;
}  // namespace tween_flags

// The first 64 bytes are all a started value tween needs each frame.
struct alignas(64) TweenRecord {
  uint16_t flags = 0;
  TweenKind kind = TweenKind::Float;
  Ease ease = Ease::OutQuad;
  LoopKind loopKind = LoopKind::Restart;
  RotationMode rotationMode = RotationMode::Shortest;
  int32_t loops = 1;       // −1: endless
  int32_t loopIndex = -1;  // loop shown last; −1 before the start
  float time = 0;          // seconds since the (re)start, delay included
  float delay = 0;
  float duration = 0;
  float inverseDuration = 0;  // 1 / duration, or 0
  Vector4 from, to;           // the path, fixed at the start
  // Read at the start, by some kinds, or by the handles.
  uint32_t generation = 1;
  float timeScale = 1;
  float easeParam = DEFAULT_OVERSHOOT;  // overshoot or amplitude
  float easePeriod = DEFAULT_ELASTIC_PERIOD;
  float param = 0;      // jump power, punch elasticity, shake randomness
  int32_t count = 0;    // jumps, vibrato
  uint32_t parent = 0;  // sequence index + 1, or 0 at the top level
  ObjectHandle target;
  Vector4 input;           // the value given at creation
  Vector4 start;           // the value found at the start (punch, shake and rotations)
  float* value = nullptr;  // float tweens made with a pointer: written instead of the setter
};

// One top-level tween in the frame's walk, in creation order. A running float tween without
// callbacks, target, snapping, custom curve or own time scale is "laned": its timeline is copied
// here and advanced from here, so the frame streams through this compact list instead of
// visiting each tween's record and setter. While laned, `time` is the live clock (the record's is
// stale); the engine syncs the record before anything reads it (TweenEngine::Find and Peek).
struct ActiveTween {
  uint32_t index = 0;  // the record
  uint8_t lane = 0;    // 0, or LANED with LANE_POINTER when `value` is written directly
                       // and LANE_CHEAP for the simple eases
  Ease ease = Ease::Linear;
  LoopKind loopKind = LoopKind::Restart;
  float time = 0, delay = 0, inverseDuration = 0;
  float from = 0, span = 0;  // span = to − from
  int32_t loops = 1;
  // A pointer tween writes `*value`; a setter tween calls `call(bits, value)`, where the bits are
  // a copy of a small setter (see FloatSetter) or the address of the one in the record.
  union {
    float* value;
    FloatSetter::Bits bits;
  };
  FloatSetter::Call call = nullptr;
  static constexpr uint8_t LANED = 1;
  static constexpr uint8_t LANE_POINTER = 2;
  static constexpr uint8_t LANE_CHEAP = 4;  // an ease the frame's walk computes itself
  ActiveTween() : bits(0) {}
  explicit ActiveTween(uint32_t record) : index(record), bits(0) {}
};

struct SequenceEntry {
  uint32_t index = 0;
  uint32_t generation = 0;
  float at = 0;
};
struct SequenceCall {
  float at = 0;
  std::function<void()> call;
};

struct TweenExtras {
  std::function<void()> onStart, onUpdate, onComplete, onKill, call;
  std::function<float()> getFloat;
  std::function<void(int)> setInt;
  std::function<Vector4()> getVector;
  std::function<void(Vector4)> setVector;
  Curve curve;
  std::vector<SequenceEntry> children;
  std::vector<SequenceCall> calls;
  float lastJoinAt = 0;
  float lastPosition = 0;  // sequences: position shown last, for the calls in between
  Vector4 shakeOffset, shakeTarget;
  float shakeNext = 0;
};

inline TweenRecord& TweenEngine::RecordAt(uint32_t index) {
  return chunks_[index >> CHUNK_BITS][index & CHUNK_MASK];
}
inline const TweenRecord& TweenEngine::RecordAt(uint32_t index) const {
  return chunks_[index >> CHUNK_BITS][index & CHUNK_MASK];
}
inline TweenExtras& TweenEngine::ExtrasAt(uint32_t index) {
  return extras_[index >> CHUNK_BITS][index & CHUNK_MASK];
}
inline FloatSetter& TweenEngine::FloatSetterAt(uint32_t index) {
  return floatSetters_[index >> CHUNK_BITS][index & CHUNK_MASK];
}
inline TweenRecord* TweenEngine::RecordOf(const Tween& t) {
  return t.engine_ == this ? Find(t.index_, t.generation_) : nullptr;
}
inline TweenExtras* TweenEngine::ExtrasOf(const Tween& t) {
  return RecordOf(t) ? &ExtrasAt(t.index_) : nullptr;
}
inline FloatSetter* TweenEngine::FloatSetterOf(const Tween& t) {
  return RecordOf(t) ? &FloatSetterAt(t.index_) : nullptr;
}

// What the creation shortcuts (tween.cpp) reach inside the engine: a new tween, and its record
// and extras to fill in before the handle goes back to the caller.
struct TweenAccess {
  static Tween Create(TweenEngine& e, TweenKind kind, float duration, ObjectHandle target,
                      bool hasTarget) {
    return e.Create(kind, duration, target, hasTarget);
  }
  static TweenRecord* RecordOf(TweenEngine& e, const Tween& t) { return e.RecordOf(t); }
  static TweenExtras* ExtrasOf(TweenEngine& e, const Tween& t) { return e.ExtrasOf(t); }
  static FloatSetter* FloatSetterOf(TweenEngine& e, const Tween& t) { return e.FloatSetterOf(t); }
};

}  // namespace engine
