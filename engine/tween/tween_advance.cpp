// The frame's walk over the top-level tweens, and its fast lane: a running float tween that
// needs nothing but its value written is advanced from its compact walk entry (ActiveTween);
// every other tween takes the general path through the timeline.
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/tween/detail/tween_record.h"
#include "engine/tween/tween_engine.h"

namespace engine {
namespace {

namespace f = tween_flags;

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
    case Ease::Linear:
      e = u;
      return true;
    case Ease::InQuad:
      e = u * u;
      return true;
    case Ease::OutQuad:
      e = u * (2 - u);
      return true;
    case Ease::InCubic:
      e = u * u * u;
      return true;
    case Ease::OutCubic: {
      float v = u - 1;
      e = v * v * v + 1;
      return true;
    }
    default:
      return false;
  }
}

// A laned setter too large or too involved to copy: the bits hold the address of the record's.
void CallKeptSetter(FloatSetter::Bits bits, float value) {
  const FloatSetter* set;
  std::memcpy(&set, &bits, sizeof(set));
  (*set)(value);
}

}  // namespace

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
  if ((r.flags & (f::Playing | f::Started | f::Killed | f::Free | f::InSequence | f::HasTarget |
                  f::HasCallbacks | f::Completed | f::Snap)) != (f::Playing | f::Started) ||
      r.kind != TweenKind::Float || r.ease == Ease::Custom || r.timeScale != 1)
    return false;
  float e;
  a.lane = static_cast<uint8_t>(ActiveTween::LANED |
                                (CheapEase(r.ease, 0, e) ? ActiveTween::LANE_CHEAP : 0));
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
    KillFailed(index, err);
    return LaneStep::Failed;
  }
  return LaneStep::Stepped;
}

void TweenEngine::KillFailed(uint32_t index, const std::exception& err) {
  Log::Error(std::string("tween failed and was killed: ") + err.what());
  Kill(index, false, true);
}

inline void TweenEngine::StepGeneral(uint32_t index, float seconds) {
  TweenRecord& r = RecordAt(index);
  if (!(r.flags & f::Playing) || (r.flags & (f::Killed | f::Free | f::InSequence))) return;
  r.time += seconds * r.timeScale;
  try {
    Render(index, r.time);
  } catch (const std::exception& err) {
    KillFailed(index, err);
  }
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
            KillFailed(index, err);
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
    if (step == LaneStep::Left) StepGeneral(index, scaled);
    if (!Retire(index)) Keep(i, w++);
  }
  for (size_t i = n; i < active_.size(); ++i) Keep(i, w++);
  active_.resize(w);
  advancing_ = nested;
}

bool TweenEngine::Retire(uint32_t index) {
  TweenRecord& r = RecordAt(index);
  if (r.flags & f::Killed) Recycle(index);
  if (!(r.flags & (f::Free | f::InSequence))) return false;
  r.flags &= static_cast<uint16_t>(~f::Listed);
  if (r.flags & f::Free) free_.push_back(index);
  return true;
}

}  // namespace engine
