// Sequences: members and calls added on a timeline, and a sequence shown at a position, its
// members rendered at their own times and the calls crossed since the last position run.
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/tween/detail/tween_record.h"
#include "engine/tween/tween_engine.h"

namespace engine {
namespace {

namespace f = tween_flags;

}  // namespace

bool TweenEngine::RenderSequenceLoop(uint32_t index, float u, int loop) {
  TweenRecord& s = RecordAt(index);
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
  return RenderSequence(index, u * s.duration, fresh);
}

bool TweenEngine::RenderSequence(uint32_t index, float position, bool fromStart) {
  TweenExtras& ex = ExtrasAt(index);
  const float last = ex.lastPosition;
  const bool backwards = position < last;
  if (!RenderMembers(index, position, backwards)) return false;
  if (!RunCalls(index, position, last, backwards, fromStart)) return false;
  ExtrasAt(index).lastPosition = position;
  return true;
}

bool TweenEngine::RenderMembers(uint32_t index, float position, bool backwards) {
  TweenExtras& ex = ExtrasAt(index);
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
    if (!GoesOn(index)) return false;
  }
  return true;
}

// The calls between the position shown last and this one; on a fresh start those at 0 too.
bool TweenEngine::RunCalls(uint32_t index, float position, float last, bool backwards, bool fresh) {
  TweenExtras& ex = ExtrasAt(index);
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
    if (!GoesOn(index)) return false;
  }
  return true;
}

void TweenEngine::AddToSequence(uint32_t sequence, Tween child, float at) {
  TweenRecord* c = Find(child.index_, child.generation_);
  if (child.engine_ != this || !c || (c->flags & (f::Killed | f::InSequence)) ||
      child.index_ == sequence) {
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

}  // namespace engine
