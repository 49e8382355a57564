#include "engine/tween/tween_engine.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/math_util.h"

namespace engine {
namespace {

namespace f = tween_flags;
// Record bookkeeping beyond the public flags: listed in the top-level list, back in the pool.
constexpr uint16_t Listed = 1 << 14;
constexpr uint16_t Free = 1 << 15;

Vector4 V4(Vector3 v) { return {v.x, v.y, v.z, 0}; }
Vector3 V3(Vector4 v) { return {v.x, v.y, v.z}; }
Vector4 Q4(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion Q(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
Vector4 Lerp4(Vector4 a, Vector4 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}
Vector4 Snap4(Vector4 v) {
  return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)};
}

// The punch's swing at progress u: `swings` half waves of falling height, the ones against the
// kick scaled by the elasticity; 0 at both ends.
float PunchWave(float u, int swings, float elasticity) {
  if (u <= 0 || u >= 1) return 0;
  int n = swings < 1 ? 1 : swings;
  float phase = u * static_cast<float>(n);
  int k = static_cast<int>(phase);
  float height = 1 - static_cast<float>(k) / static_cast<float>(n);
  if (k % 2 == 1) height *= -math::Clamp01(elasticity);
  return height * std::sin(math::PI * (phase - static_cast<float>(k)));
}

bool IsTransformKind(TweenKind k) { return k >= TweenKind::Move && k <= TweenKind::LocalJump; }

// Where a laned tween's clock `time` falls: the loop and the progress in it (reversed on the
// way back of a yoyo). False when it falls outside its loops, which the lane leaves to the
// general path. The same arithmetic as the general path's for a float tween.
inline bool LanePosition(const ActiveTween& a, float time, float& u, int& loop) {
  const float local = time - a.delay;
  const float loops = local * a.inverseDuration;
  loop = static_cast<int>(loops);
  // Compared unsigned, an endless tween's −1 is the largest count.
  if (!(local >= 0) || static_cast<uint32_t>(loop) >= static_cast<uint32_t>(a.loops)) return false;
  u = loops - static_cast<float>(loop);
  if (a.loopKind == LoopKind::Yoyo && (loop & 1)) u = 1 - u;
  return true;
}

// The cheap curves of EaseValueInline, which need no parameters; false for the others.
inline bool CheapEase(Ease ease, float u, float& e) {
  switch (ease) {
    case Ease::Linear: e = u; return true;
    case Ease::InQuad: e = u * u; return true;
    case Ease::OutQuad: e = u * (2 - u); return true;
    case Ease::InCubic: e = u * u * u; return true;
    case Ease::OutCubic: { float v = u - 1; e = v * v * v + 1; return true; }
    default: return false;
  }
}

// A laned setter too large or too involved to copy: the bits hold the address of the record's.
void CallKeptSetter(FloatSetter::Bits bits, float value) {
  const FloatSetter* set;
  std::memcpy(&set, &bits, sizeof(set));
  (*set)(value);
}

}  // namespace

TweenEngine::TweenEngine() = default;
TweenEngine::~TweenEngine() = default;

TweenEngine& TweenEngine::Of(World& world) {
  if (auto* e = world.GetSystem<TweenEngine>()) return *e;
  return *world.AddSystem(std::make_unique<TweenEngine>());
}

void TweenEngine::Grow() {
  uint32_t index = count_++;
  if ((index >> CHUNK_BITS) >= chunks_.size()) {
    chunks_.push_back(std::make_unique<TweenRecord[]>(CHUNK_SIZE));
    extras_.push_back(std::make_unique<TweenExtras[]>(CHUNK_SIZE));
    floatSetters_.push_back(std::make_unique<FloatSetter[]>(CHUNK_SIZE));
  }
  if (laneSlot_.size() < count_) laneSlot_.resize(count_, NOT_LANED);
}

void TweenEngine::Reserve(size_t records) {
  std::vector<uint32_t> made;
  laneSlot_.reserve(records + 1);
  while (count_ < records + 1) {
    made.push_back(count_);
    Grow();
    RecordAt(made.back()).flags = Free;  // made up front, not alive: counted and found as free
  }
  free_.insert(free_.begin(), made.rbegin(), made.rend());  // lowest indices handed out first
  free_.reserve(records);
  active_.reserve(records);
}

uint32_t TweenEngine::Allocate() {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = count_;
    Grow();
  }
  TweenRecord& r = RecordAt(index);
  uint32_t generation = r.generation;
  r = TweenRecord{};
  r.generation = generation;
  return index;
}

void TweenEngine::Recycle(uint32_t index) {
  TweenRecord& r = RecordAt(index);
  if (r.flags & Free) return;
  if (r.kind == TweenKind::Sequence) {
    // Taken out first: recycling a member may not touch this list while it is walked.
    std::vector<SequenceEntry> children = std::move(ExtrasAt(index).children);
    for (auto& e : children)
      if (RecordAt(e.index).generation == e.generation && RecordAt(e.index).parent == index + 1)
        Recycle(e.index);
    children.clear();
    ExtrasAt(index).children = std::move(children);  // keeps the capacity for the next sequence
  }
  TweenExtras& ex = ExtrasAt(index);
  ex.onStart = nullptr;
  ex.onUpdate = nullptr;
  ex.onComplete = nullptr;
  ex.onKill = nullptr;
  ex.call = nullptr;
  ex.getFloat = nullptr;
  FloatSetterAt(index) = FloatSetter();
  ex.setInt = nullptr;
  ex.getVector = nullptr;
  ex.setVector = nullptr;
  if (ex.curve.Length() > 0) ex.curve = Curve();
  ex.calls.clear();
  ex.lastJoinAt = 0;
  ex.lastPosition = 0;
  ++r.generation;
  bool listed = r.flags & Listed;
  r.flags = static_cast<uint16_t>(Free | (listed ? Listed : 0));
  if (!listed) free_.push_back(index);
}

TweenRecord* TweenEngine::Find(uint32_t index, uint32_t generation) {
  if (index == 0 || index >= count_) return nullptr;
  TweenRecord& r = RecordAt(index);
  if (r.generation != generation || (r.flags & Free)) return nullptr;
  Unlane(index);
  return &r;
}

const TweenRecord* TweenEngine::Peek(uint32_t index, uint32_t generation) {
  if (index == 0 || index >= count_) return nullptr;
  TweenRecord& r = RecordAt(index);
  if (r.generation != generation || (r.flags & Free)) return nullptr;
  SyncFromLane(index);
  return &r;
}

Tween TweenEngine::Create(TweenKind kind, float duration, ObjectHandle target, bool hasTarget) {
  uint32_t index = Allocate();
  TweenRecord& r = RecordAt(index);
  r.kind = kind;
  r.duration = duration > 0 ? duration : 0;
  r.inverseDuration = duration > 0 ? 1 / duration : 0;
  r.ease = defaultEase;
  r.target = target;
  r.flags = static_cast<uint16_t>(f::Playing | f::AutoKill | Listed | (hasTarget ? f::HasTarget : 0));
  active_.emplace_back(index);
  return Tween(this, index, r.generation);
}

Sequence TweenEngine::CreateSequence() {
  Tween t = Create(TweenKind::Sequence, 0, {}, false);
  RecordAt(t.index_).ease = Ease::Linear;
  return Sequence(this, t.index_, t.generation_);
}

void TweenEngine::SyncFromLane(uint32_t index) {
  const uint32_t slot = laneSlot_[index];
  if (slot == NOT_LANED) return;
  const ActiveTween& a = active_[slot];
  TweenRecord& r = RecordAt(index);
  r.time = a.time;
  // Every laned clock is one the lane has shown, so this is the loop it showed.
  r.loopIndex = static_cast<int>((a.time - a.delay) * a.inverseDuration);
}

void TweenEngine::Unlane(uint32_t index) {
  const uint32_t slot = laneSlot_[index];
  if (slot == NOT_LANED) return;
  SyncFromLane(index);
  active_[slot].lane = 0;
  laneSlot_[index] = NOT_LANED;
}

bool TweenEngine::Join(size_t position) {
  ActiveTween& a = active_[position];
  const TweenRecord& r = RecordAt(a.index);
  if ((r.flags & (f::Playing | f::Started | f::Killed | Free | f::InSequence | f::HasTarget |
                  f::HasCallbacks | f::Completed | f::Snap)) != (f::Playing | f::Started) ||
      r.kind != TweenKind::Float || r.ease == Ease::Custom || r.timeScale != 1)
    return false;
  float e;
  a.lane = static_cast<uint8_t>(ActiveTween::LANED | (CheapEase(r.ease, 0, e) ? ActiveTween::LANE_CHEAP : 0));
  a.ease = r.ease;
  a.loopKind = r.loopKind;
  a.time = r.time;
  a.delay = r.delay;
  a.inverseDuration = r.inverseDuration;
  a.from = r.from.x;
  a.span = r.to.x - r.from.x;
  a.loops = r.loops;
  if (r.value) {
    a.lane |= ActiveTween::LANE_POINTER;
    a.value = r.value;
  } else if (const FloatSetter& set = FloatSetterAt(a.index); set.smallCall()) {
    a.call = set.smallCall();
    a.bits = set.smallBits();
  } else {
    a.call = &CallKeptSetter;
    a.bits = 0;
    const FloatSetter* kept = &set;
    std::memcpy(&a.bits, &kept, sizeof(kept));
  }
  laneSlot_[a.index] = static_cast<uint32_t>(position);
  return true;
}

// A laned tween's step; anything but a step inside its loops leaves the lane and is taken by
// the general path in the same frame.
TweenEngine::LaneStep TweenEngine::StepLaned(size_t position, float seconds) {
  ActiveTween& a = active_[position];
  const float time = a.time + seconds;
  float u, e;
  int loop;
  if (!LanePosition(a, time, u, loop)) {
    a.time = time - seconds;  // as the general path finds it
    Unlane(a.index);
    return LaneStep::Left;
  }
  if (!CheapEase(a.ease, u, e)) {
    const TweenRecord& r = RecordAt(a.index);
    e = EaseValue(a.ease, u, r.easeParam, r.easePeriod);
  }
  const float k = a.loopKind == LoopKind::Incremental ? static_cast<float>(loop) : 0.0f;
  const float value = a.from + a.span * (e + k);
  a.time = time;
  if (a.lane & ActiveTween::LANE_POINTER) {
    *a.value = value;
    return LaneStep::Stepped;
  }
  return CallSetter(a.index, a.call, a.bits, value);
}

// The setter is user code: it may create tweens (moving active_) or change this one (which
// takes it out of the lane). One that throws kills its tween, as on the general path.
TweenEngine::LaneStep TweenEngine::CallSetter(uint32_t index, FloatSetter::Call call,
                                              FloatSetter::Bits bits, float value) {
  try {
    call(bits, value);
  } catch (const std::exception& err) {
    SetterFailed(index, err);
    return LaneStep::Failed;
  }
  return LaneStep::Stepped;
}

void TweenEngine::SetterFailed(uint32_t index, const std::exception& err) {
  Log::Error(std::string("tween failed and was killed: ") + err.what());
  Kill(index, false, true);
}

void TweenEngine::Keep(size_t from, size_t to) {
  if (from == to) return;
  active_[to] = active_[from];
  if (active_[to].lane) laneSlot_[active_[to].index] = static_cast<uint32_t>(to);
}

void TweenEngine::Advance(float seconds) {
  const bool nested = advancing_;
  advancing_ = true;
  const float scaled = seconds * timeScale;
  const size_t n = active_.size();
  size_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    {
      // The hot case, a laned tween inside its loops with a cheap ease: a float written, or one
      // setter call. Only the setter is user code; it may grow the list (so `a` is not used after
      // it) or change this tween (which takes it out of the lane for the next frame).
      ActiveTween& a = active_[i];
      float u, e = 0;
      int loop;
      const float time = a.time + scaled;
      if ((a.lane & ActiveTween::LANE_CHEAP) && LanePosition(a, time, u, loop)) {
        CheapEase(a.ease, u, e);
        const float k = a.loopKind == LoopKind::Incremental ? static_cast<float>(loop) : 0.0f;
        const float value = a.from + a.span * (e + k);
        a.time = time;
        if (a.lane & ActiveTween::LANE_POINTER) {
          *a.value = value;
        } else {
          const uint32_t index = a.index;
          const FloatSetter::Call call = a.call;
          const FloatSetter::Bits bits = a.bits;
          try {
            call(bits, value);
          } catch (const std::exception& err) {
            SetterFailed(index, err);
            if (!Retire(index)) Keep(i, w++);
            continue;
          }
        }
        if (w != i) {
          const ActiveTween& kept = active_[w] = active_[i];
          if (kept.lane) laneSlot_[kept.index] = static_cast<uint32_t>(w);
        }
        ++w;
        continue;
      }
    }
    const uint32_t index = active_[i].index;
    LaneStep step = LaneStep::Left;
    if (active_[i].lane || Join(i)) step = StepLaned(i, scaled);
    if (step == LaneStep::Stepped) {
      Keep(i, w++);
      continue;
    }
    TweenRecord& r = RecordAt(index);
    if (step == LaneStep::Left && (r.flags & f::Playing) && !(r.flags & (f::Killed | Free | f::InSequence))) {
      r.time += scaled * r.timeScale;
      try {
        Render(index, r.time);
      } catch (const std::exception& e) {
        Log::Error(std::string("tween failed and was killed: ") + e.what());
        Kill(index, false, true);
      }
    }
    if (!Retire(index)) Keep(i, w++);
  }
  for (size_t i = n; i < active_.size(); ++i) Keep(i, w++);
  active_.resize(w);
  advancing_ = nested;
}

bool TweenEngine::Retire(uint32_t index) {
  TweenRecord& r = RecordAt(index);
  if (r.flags & f::Killed) Recycle(index);
  if (!(r.flags & (Free | f::InSequence))) return false;
  r.flags &= static_cast<uint16_t>(~Listed);
  if (r.flags & Free) free_.push_back(index);
  return true;
}

bool TweenEngine::TargetAlive(const TweenRecord& r) const {
  return !(r.flags & f::HasTarget) || Object::Resolve(r.target) != nullptr;
}

bool TweenEngine::Fire(uint32_t index, std::function<void()> TweenExtras::*which) {
  TweenExtras& ex = ExtrasAt(index);
  if (ex.*which) {
    const uint32_t generation = RecordAt(index).generation;
    // Moved out while it runs, so a callback that replaces itself does not destroy itself.
    std::function<void()> fn = std::move(ex.*which);
    ex.*which = nullptr;
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("tween callback failed: ") + e.what());
    }
    if (RecordAt(index).generation == generation && !(ex.*which)) ex.*which = std::move(fn);
  }
  return !(RecordAt(index).flags & (f::Killed | Free));
}

float TweenEngine::TotalDuration(const TweenRecord& r) const {
  return r.delay + r.duration * static_cast<float>(r.loops < 0 ? 1 : r.loops);
}

bool TweenEngine::Render(uint32_t index, float time) {
  TweenRecord& r = RecordAt(index);
  if (r.flags & (f::Killed | Free)) return false;
  if (!TargetAlive(r)) {
    Kill(index, false, true);
    return false;
  }
  const bool sequence = r.kind == TweenKind::Sequence;
  if (time < r.delay) {
    r.flags &= static_cast<uint16_t>(~f::Completed);
    if (r.flags & f::Started) {  // rewound into the delay: show the start
      r.loopIndex = 0;
      if (sequence) return RenderSequence(index, 0, false);
      Apply(index, 0, 0);
    }
    return true;
  }
  if (!(r.flags & f::Started)) {
    Startup(index);
    if (!Fire(index, &TweenExtras::onStart)) return false;
  }
  TweenRecord& s = RecordAt(index);
  const float local = time - s.delay;
  int loop = 0;
  float u = 1;
  bool finished = false;
  if (s.duration <= 0) {
    loop = s.loops > 0 ? s.loops - 1 : 0;
    finished = true;
  } else if (s.loops >= 0 && local >= s.duration * static_cast<float>(s.loops)) {
    loop = s.loops - 1;
    finished = true;
  } else {
    loop = static_cast<int>(local / s.duration);
    u = (local - static_cast<float>(loop) * s.duration) / s.duration;
    if (u >= 1) u = 1;
  }
  const bool reversed = s.loopKind == LoopKind::Yoyo && (loop % 2 == 1);
  if (reversed) u = 1 - u;
  if (sequence) {
    bool fresh = s.loopIndex < 0;
    int shown = fresh ? 0 : s.loopIndex;
    if (loop != shown) {
      // Into a later loop: finish the one shown so far (its calls included) first.
      bool wasReversed = s.loopKind == LoopKind::Yoyo && (shown % 2 == 1);
      if (!RenderSequence(index, wasReversed ? 0 : s.duration, fresh)) return false;
      fresh = false;
      if (s.loopKind != LoopKind::Yoyo) {
        ExtrasAt(index).lastPosition = 0;
        fresh = true;
      }
    }
    s.loopIndex = loop;
    if (!RenderSequence(index, u * s.duration, fresh)) return false;
  } else {
    s.loopIndex = loop;
    Apply(index, u, loop);
    if (RecordAt(index).flags & (f::Killed | Free)) return false;
  }
  TweenRecord& t = RecordAt(index);
  if ((t.flags & f::HasCallbacks) && !Fire(index, &TweenExtras::onUpdate)) return false;
  if (!finished) {
    t.flags &= static_cast<uint16_t>(~f::Completed);
    return true;
  }
  if (t.flags & f::Completed) return true;
  t.flags |= f::Completed;
  if (t.kind == TweenKind::Call && !Fire(index, &TweenExtras::call)) return false;
  if (!Fire(index, &TweenExtras::onComplete)) return false;
  // Members live as long as their sequence, which may play them again.
  if ((RecordAt(index).flags & (f::AutoKill | f::InSequence)) == f::AutoKill) {
    Kill(index, false, false);
    return false;
  }
  return true;
}

bool TweenEngine::RenderSequence(uint32_t index, float position, bool fromStart) {
  TweenExtras& ex = ExtrasAt(index);
  const float last = ex.lastPosition;
  const bool backwards = position < last;
  const size_t count = ex.children.size();
  // Backwards, later members go first so the earliest start values are the ones left showing.
  for (size_t k = 0; k < count; ++k) {
    size_t i = backwards ? count - 1 - k : k;
    if (i >= ex.children.size()) continue;
    SequenceEntry e = ex.children[i];
    TweenRecord* child = Find(e.index, e.generation);
    if (!child || (child->flags & f::Killed)) continue;
    float childTime = position - e.at;
    if (childTime < 0) {
      if (!(child->flags & f::Started)) continue;
      childTime = 0;
    }
    child->time = childTime;
    Render(e.index, childTime);
    if (RecordAt(index).flags & (f::Killed | Free)) return false;
  }
  // Calls between the position shown last and this one; on a fresh start those at 0 too.
  const bool fresh = fromStart;
  for (size_t i = 0; i < ex.calls.size(); ++i) {
    float at = ex.calls[i].at;
    bool crossed = backwards ? (at >= position && at < last)
                             : ((at > last || (fresh && at == last)) && at <= position);
    if (!crossed || !ex.calls[i].call) continue;
    std::function<void()> call = ex.calls[i].call;  // the list may grow inside the call
    try {
      call();
    } catch (const std::exception& err) {
      Log::Error(std::string("sequence call failed: ") + err.what());
    }
    if (RecordAt(index).flags & (f::Killed | Free)) return false;
  }
  ExtrasAt(index).lastPosition = position;
  return true;
}

void TweenEngine::Startup(uint32_t index) {
  TweenRecord& r = RecordAt(index);
  TweenExtras& ex = ExtrasAt(index);
  r.flags |= f::Started;
  Transform* t = IsTransformKind(r.kind) ? static_cast<Transform*>(Object::Resolve(r.target)) : nullptr;
  Vector4 current;
  switch (r.kind) {
    case TweenKind::Float:
    case TweenKind::Int:
      if (r.flags & f::HasFrom) current.x = r.start.x;
      else if (r.value) current.x = *r.value;
      else current.x = ex.getFloat ? ex.getFloat() : 0.0f;
      break;
    case TweenKind::Vector:
      current = (r.flags & f::HasFrom) ? r.start : (ex.getVector ? ex.getVector() : Vector4{});
      break;
    case TweenKind::Move:
    case TweenKind::Jump: current = V4(t->position()); break;
    case TweenKind::LocalMove:
    case TweenKind::LocalJump:
    case TweenKind::PunchPosition:
    case TweenKind::ShakePosition: current = V4(t->localPosition()); break;
    case TweenKind::Scale:
    case TweenKind::PunchScale:
    case TweenKind::ShakeScale: current = V4(t->localScale()); break;
    case TweenKind::Rotate:
    case TweenKind::LocalRotate: {
      Quaternion q = r.kind == TweenKind::Rotate ? t->rotation() : t->localRotation();
      r.start = Q4(q);
      bool relative = r.flags & f::Relative;
      if (r.rotationMode == RotationMode::Shortest && !relative) {
        Vector4 target = Q4(Quaternion::Euler(V3(r.input)));
        r.from = (r.flags & f::From) ? target : r.start;
        r.to = (r.flags & f::From) ? r.start : target;
      } else if (r.rotationMode == RotationMode::Shortest || r.rotationMode == RotationMode::Beyond360) {
        // A relative turn, or one beyond a half circle, goes through the Euler angles.
        r.flags |= f::EulerPath;
        Vector4 e = V4(q.EulerAngles());
        Vector4 target = relative ? e + r.input : r.input;
        r.from = (r.flags & f::From) ? target : e;
        r.to = (r.flags & f::From) ? e : target;
      }
      return;
    }
    case TweenKind::PunchRotation:
    case TweenKind::ShakeRotation: current = Q4(t->localRotation()); break;
    case TweenKind::Call:
    case TweenKind::Sequence: return;
  }
  r.start = current;
  if (r.kind == TweenKind::Jump || r.kind == TweenKind::LocalJump) {  // the end is fixed now
    r.from = current;
    r.to = (r.flags & f::Relative) ? current + r.input : r.input;
    return;
  }
  Vector4 given = (r.flags & f::Relative) ? current + r.input : r.input;
  if (r.flags & f::From) {
    r.from = given;
    r.to = current;
  } else {
    r.from = current;
    r.to = given;
  }
  if (r.kind >= TweenKind::ShakePosition && r.kind <= TweenKind::ShakeScale) {
    ex.shakeOffset = {};
    ex.shakeTarget = {};
    ex.shakeNext = 0;
  }
}

void TweenEngine::Apply(uint32_t index, float u, int loop) {
  TweenRecord& r = RecordAt(index);
  float e;
  if (r.ease == Ease::Custom)
    e = ExtrasAt(index).curve.Evaluate(u);
  else if (r.ease == Ease::Linear)
    e = u;
  else
    e = EaseValue(r.ease, u, r.easeParam, r.easePeriod);
  const bool snap = r.flags & f::Snap;
  const float increments = r.loopKind == LoopKind::Incremental ? static_cast<float>(loop) : 0.0f;
  switch (r.kind) {
    case TweenKind::Float: {
      float v = r.from.x + (r.to.x - r.from.x) * (e + increments);
      if (snap) v = std::round(v);
      if (r.value) *r.value = v;
      else FloatSetterAt(index)(v);
      return;
    }
    case TweenKind::Int: {
      float v = r.from.x + (r.to.x - r.from.x) * (e + increments);
      ExtrasAt(index).setInt(math::RoundToInt(v));
      return;
    }
    case TweenKind::Vector: {
      Vector4 v = r.from + (r.to - r.from) * (e + increments);
      ExtrasAt(index).setVector(snap ? Snap4(v) : v);
      return;
    }
    case TweenKind::Call:
    case TweenKind::Sequence: return;
    default: break;
  }
  auto* t = static_cast<Transform*>(Object::Resolve(r.target));
  switch (r.kind) {
    case TweenKind::Move:
    case TweenKind::LocalMove:
    case TweenKind::Scale: {
      Vector4 v = r.from + (r.to - r.from) * (e + increments);
      if (snap) v = Snap4(v);
      if (r.kind == TweenKind::Move) t->SetPosition(V3(v));
      else if (r.kind == TweenKind::LocalMove) t->SetLocalPosition(V3(v));
      else t->SetLocalScale(V3(v));
      return;
    }
    case TweenKind::Rotate:
    case TweenKind::LocalRotate: {
      Quaternion q;
      if (r.flags & f::EulerPath) {
        q = Quaternion::Euler(V3(r.from + (r.to - r.from) * (e + increments)));
      } else if (r.rotationMode == RotationMode::Shortest) {
        q = Quaternion::SlerpUnclamped(Q(r.from), Q(r.to), e);
      } else {
        float amount = (r.flags & f::From) ? 1 - e : e;
        Quaternion add = Quaternion::Euler(V3(r.input) * (amount + increments));
        q = r.rotationMode == RotationMode::AddWorld ? add * Q(r.start) : Q(r.start) * add;
      }
      if (r.kind == TweenKind::Rotate) t->SetRotation(q);
      else t->SetLocalRotation(q);
      return;
    }
    case TweenKind::PunchPosition:
    case TweenKind::PunchScale:
    case TweenKind::PunchRotation: {
      Vector3 offset = V3(r.input) * PunchWave(u, r.count, r.param);
      if (r.kind == TweenKind::PunchPosition) t->SetLocalPosition(V3(r.start) + offset);
      else if (r.kind == TweenKind::PunchScale) t->SetLocalScale(V3(r.start) + offset);
      else t->SetLocalRotation(Q(r.start) * Quaternion::Euler(offset));
      return;
    }
    case TweenKind::ShakePosition:
    case TweenKind::ShakeScale:
    case TweenKind::ShakeRotation: {
      TweenExtras& ex = ExtrasAt(index);
      Vector3 offset;
      if (u < 1) {
        float segments = std::fmax(1.0f, std::round(static_cast<float>(r.count) * r.duration));
        float phase = u * segments;
        if (phase >= ex.shakeNext) {  // a new direction: about opposite to the last one
          ex.shakeOffset = ex.shakeTarget;
          Vector3 last = V3(ex.shakeTarget);
          Vector3 dir = last.Magnitude() > 1e-6f ? -last.Normalized() : Random::OnUnitSphere();
          float angle = Random::Range(-r.param, r.param);
          dir = Quaternion::AngleAxis(angle, Random::OnUnitSphere()) * dir;
          float fade = (r.flags & f::FadeOut) ? 1 - std::floor(phase + 1) / (segments + 1) : 1;
          ex.shakeTarget = V4(Vector3::Scale(dir, V3(r.input)) * fade);
          ex.shakeNext = std::floor(phase) + 1;
        }
        float within = phase - (ex.shakeNext - 1);
        offset = V3(Lerp4(ex.shakeOffset, ex.shakeTarget, math::Clamp01(within)));
      }
      if (r.kind == TweenKind::ShakePosition) t->SetLocalPosition(V3(r.start) + offset);
      else if (r.kind == TweenKind::ShakeScale) t->SetLocalScale(V3(r.start) + offset);
      else t->SetLocalRotation(Q(r.start) * Quaternion::Euler(offset));
      return;
    }
    case TweenKind::Jump:
    case TweenKind::LocalJump: {
      Vector3 ground = V3(r.from + (r.to - r.from) * e);
      float hop = r.param * std::fabs(std::sin(math::PI * static_cast<float>(r.count < 1 ? 1 : r.count) * u));
      Vector3 p = ground + Vector3{0, u >= 1 ? 0 : hop, 0};
      if (r.kind == TweenKind::Jump) t->SetPosition(p);
      else t->SetLocalPosition(p);
      return;
    }
    default: return;
  }
}

void TweenEngine::Restart(uint32_t index, bool play) {
  Unlane(index);
  TweenRecord& r = RecordAt(index);
  if (r.flags & (f::Killed | Free)) return;
  r.time = 0;
  r.flags &= static_cast<uint16_t>(~f::Completed);
  if (play) r.flags |= f::Playing;
  else r.flags &= static_cast<uint16_t>(~f::Playing);
  if (!(r.flags & f::Started)) return;
  if (r.kind == TweenKind::Sequence) {
    r.loopIndex = -1;
    if (r.delay > 0) {
      RenderSequence(index, 0, true);
      return;
    }
  }
  Render(index, 0);
}

void TweenEngine::Complete(uint32_t index) {
  Unlane(index);
  TweenRecord& r = RecordAt(index);
  if (r.flags & (f::Killed | Free | f::Completed) || r.loops < 0) return;
  r.time = TotalDuration(r);
  Render(index, r.time);
}

void TweenEngine::Kill(uint32_t index, bool complete, bool quiet) {
  Unlane(index);
  if (RecordAt(index).flags & (f::Killed | Free)) return;
  // A tween whose target (or bound owner) is gone dies quietly, as it would at its next step.
  if (!TargetAlive(RecordAt(index))) {
    complete = false;
    quiet = true;
  }
  if (complete && !quiet) {
    Complete(index);
    if (RecordAt(index).flags & (f::Killed | Free)) return;
  }
  TweenRecord& r = RecordAt(index);
  r.flags |= f::Killed;
  r.flags &= static_cast<uint16_t>(~f::Playing);
  if (r.kind == TweenKind::Sequence)
    for (auto& e : ExtrasAt(index).children)
      if (Find(e.index, e.generation)) Kill(e.index, false, true);
  if (!quiet) Fire(index, &TweenExtras::onKill);
}

void TweenEngine::AddToSequence(uint32_t sequence, Tween child, float at) {
  TweenRecord* c = Find(child.index_, child.generation_);
  if (child.engine_ != this || !c || (c->flags & (f::Killed | f::InSequence)) || child.index_ == sequence) {
    Log::Error("a tween can join a sequence only once, while it is alive and not part of another");
    return;
  }
  if (c->flags & f::Started) {
    Log::Error("a tween that has already started cannot join a sequence");
    return;
  }
  c->flags |= f::InSequence;
  c->flags &= static_cast<uint16_t>(~f::Playing);
  c->parent = sequence + 1;
  c->time = 0;
  if (at < 0) at = 0;
  TweenExtras& ex = ExtrasAt(sequence);
  ex.children.push_back({child.index_, child.generation_, at});
  ex.lastJoinAt = at;
  TweenRecord& s = RecordAt(sequence);
  s.duration = std::fmax(s.duration, at + TotalDuration(*c));
}

void TweenEngine::AddCall(uint32_t sequence, float at, std::function<void()> call) {
  TweenExtras& ex = ExtrasAt(sequence);
  ex.calls.push_back({at < 0 ? 0 : at, std::move(call)});
  TweenRecord& s = RecordAt(sequence);
  s.duration = std::fmax(s.duration, at);
}

ObjectHandle TweenEngine::TargetOf(Object* target) const {
  if (auto* so = dynamic_cast<SceneObject*>(target)) return so->transform().handle();
  return target ? target->handle() : ObjectHandle{};
}

template <class F>
int TweenEngine::ForEachTweenOf(Object* target, F&& visit) {
  if (!target) return 0;
  ObjectHandle h = TargetOf(target), own = target->handle();
  int n = 0;
  for (uint32_t i = 1; i < count_; ++i) {
    TweenRecord& r = RecordAt(i);
    if ((r.flags & (f::Killed | Free)) || !(r.flags & f::HasTarget) || !(r.target == h || r.target == own)) continue;
    visit(i, r);
    ++n;
  }
  return n;
}

int TweenEngine::KillAllOf(Object* target, bool complete) {
  return ForEachTweenOf(target, [&](uint32_t i, TweenRecord&) { Kill(i, complete, false); });
}

int TweenEngine::PauseAllOf(Object* target) {
  return ForEachTweenOf(target, [](uint32_t, TweenRecord& r) { r.flags &= static_cast<uint16_t>(~f::Playing); });
}

int TweenEngine::PlayAllOf(Object* target) {
  return ForEachTweenOf(target, [](uint32_t, TweenRecord& r) {
    if (!(r.flags & f::Completed)) r.flags |= f::Playing;
  });
}

void TweenEngine::KillAll() {
  for (uint32_t i = 1; i < count_; ++i)
    if (!(RecordAt(i).flags & (f::Killed | Free))) Kill(i, false, true);
}

size_t TweenEngine::AliveCount() const {
  size_t n = 0;
  for (uint32_t i = 1; i < count_; ++i) {
    const TweenRecord& r = chunks_[i >> CHUNK_BITS][i & CHUNK_MASK];
    if (!(r.flags & (f::Killed | Free))) ++n;
  }
  return n;
}

}  // namespace engine
