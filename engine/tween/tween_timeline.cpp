// Where a tween stands on its timeline (delay, loops, completion), the callbacks fired on the
// way, and the control calls that move it: restart, complete, kill.
#include <string>

#include "engine/core/log.h"
#include "engine/tween/detail/tween_record.h"
#include "engine/tween/tween_engine.h"

namespace engine {
namespace {

namespace f = tween_flags;

// A point of a started tween's timeline past its delay: the loop, the progress through it
// (reversed on the way back of a yoyo), and whether the last loop is over.
struct TimelinePoint {
  int loop = 0;
  float progress = 1;
  bool finished = false;
};

TimelinePoint PointOf(const TweenRecord& r, float time) {
  const float local = time - r.delay;
  TimelinePoint at;
  if (r.duration <= 0) {
    at.loop = r.loops > 0 ? r.loops - 1 : 0;
    at.finished = true;
  } else if (r.loops >= 0 && local >= r.duration * static_cast<float>(r.loops)) {
    at.loop = r.loops - 1;
    at.finished = true;
  } else {
    at.loop = static_cast<int>(local / r.duration);
    at.progress = (local - static_cast<float>(at.loop) * r.duration) / r.duration;
    if (at.progress >= 1) at.progress = 1;
  }
  if (r.loopKind == LoopKind::Yoyo && (at.loop % 2 == 1)) at.progress = 1 - at.progress;
  return at;
}

}  // namespace

bool TweenEngine::Render(uint32_t index, float time) {
  TweenRecord& r = RecordAt(index);
  if (r.flags & (f::Killed | f::Free)) return false;
  if (!TargetAlive(r)) {
    Kill(index, false, true);
    return false;
  }
  if (time < r.delay) return RenderDelay(index);
  if (!(r.flags & f::Started)) {
    Startup(index);
    if (!Fire(index, &TweenExtras::onStart)) return false;
  }
  TweenRecord& s = RecordAt(index);
  const TimelinePoint at = PointOf(s, time);
  if (s.kind == TweenKind::Sequence) {
    if (!RenderSequenceLoop(index, at.progress, at.loop)) return false;
  } else {
    s.loopIndex = at.loop;
    Apply(index, at.progress, at.loop);
    // A value's setter is user code: it may have killed the tween or freed its owner.
    if (s.kind <= TweenKind::Vector && !GoesOn(index)) return false;
  }
  return Finish(index, at.finished);
}

bool TweenEngine::RenderDelay(uint32_t index) {
  TweenRecord& r = RecordAt(index);
  r.flags &= static_cast<uint16_t>(~f::Completed);
  if (r.flags & f::Started) {  // rewound into the delay: show the start
    r.loopIndex = 0;
    if (r.kind == TweenKind::Sequence) return RenderSequence(index, 0, false);
    Apply(index, 0, 0);
  }
  return true;
}

inline bool TweenEngine::Finish(uint32_t index, bool finished) {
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

bool TweenEngine::TargetAlive(const TweenRecord& r) const {
  // A member lives on its sequence's owner too, so nothing of a sequence runs once that is gone.
  for (const TweenRecord* t = &r;; t = &RecordAt(t->parent - 1)) {
    if ((t->flags & f::HasTarget) && !Object::Resolve(t->target)) return false;
    if (!t->parent) return true;
  }
}

bool TweenEngine::GoesOn(uint32_t index) {
  if (RecordAt(index).flags & (f::Killed | f::Free)) return false;
  if (TargetAlive(RecordAt(index))) return true;
  // Freed at once by the user code that just ran (a scene load or a flush between frames): the
  // tween dies quietly, as it would at its next step.
  Kill(index, false, true);
  return false;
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
  return GoesOn(index);
}

float TweenEngine::TotalDuration(const TweenRecord& r) const {
  return r.delay + r.duration * static_cast<float>(r.loops < 0 ? 1 : r.loops);
}

void TweenEngine::Restart(uint32_t index, bool play) {
  Unlane(index);
  TweenRecord& r = RecordAt(index);
  if (r.flags & (f::Killed | f::Free)) return;
  if (!TargetAlive(r)) {  // as its next step would: a delayed sequence is shown without Render
    Kill(index, false, true);
    return;
  }
  r.time = 0;
  r.flags &= static_cast<uint16_t>(~f::Completed);
  if (play)
    r.flags |= f::Playing;
  else
    r.flags &= static_cast<uint16_t>(~f::Playing);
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
  if (r.flags & (f::Killed | f::Free | f::Completed) || r.loops < 0) return;
  r.time = TotalDuration(r);
  Render(index, r.time);
}

void TweenEngine::Kill(uint32_t index, bool complete, bool quiet) {
  Unlane(index);
  if (RecordAt(index).flags & (f::Killed | f::Free)) return;
  // A tween whose target (or bound owner) is gone dies quietly, as it would at its next step.
  if (!TargetAlive(RecordAt(index))) {
    complete = false;
    quiet = true;
  }
  if (complete && !quiet) {
    Complete(index);
    if (RecordAt(index).flags & (f::Killed | f::Free)) return;
  }
  TweenRecord& r = RecordAt(index);
  r.flags |= f::Killed;
  r.flags &= static_cast<uint16_t>(~f::Playing);
  if (r.kind == TweenKind::Sequence)
    for (auto& e : ExtrasAt(index).children)
      if (Find(e.index, e.generation)) Kill(e.index, false, true);
  if (!quiet) Fire(index, &TweenExtras::onKill);
}

}  // namespace engine
