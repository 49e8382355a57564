// The record pool: records made in chunks, handed out, recycled and looked up by handle; and
// the calls that visit every tween of one target.
#include "engine/tween/tween_engine.h"

#include "engine/core/scene_object.h"
#include "engine/tween/detail/tween_record.h"

namespace engine {
namespace {

namespace f = tween_flags;

}  // namespace

// The constructor and destructor are defined here because the header only declares the record
// types, and destroying their arrays needs the complete types.
TweenEngine::TweenEngine() = default;
TweenEngine::~TweenEngine() = default;

TweenEngine& TweenEngine::Of(World& world) {
  if (auto* e = world.GetSystem<TweenEngine>()) return *e;
  return *world.AddSystem(std::make_unique<TweenEngine>());
}

// The three chunk lists grow together, so one index addresses a record, its extras and its float
// setter alike. With 1024 records to a chunk, index 1023 still fits the first and index 1024 adds
// a second.
void TweenEngine::Grow() {
  uint32_t index = count_++;
  if ((index >> CHUNK_BITS) >= chunks_.size()) {
    chunks_.push_back(std::make_unique<TweenRecord[]>(CHUNK_SIZE));
    extras_.push_back(std::make_unique<TweenExtras[]>(CHUNK_SIZE));
    floatSetters_.push_back(std::make_unique<FloatSetter[]>(CHUNK_SIZE));
  }
  if (laneSlot_.size() < count_) laneSlot_.resize(count_, NOT_LANED);
}

// Reserve(3) on a fresh pool makes records 1, 2 and 3 and leaves free_ as 3, 2, 1, so Allocate
// pops 1 first. Records that were already free stay at the back and are reused before the new
// ones.
void TweenEngine::Reserve(size_t records) {
  std::vector<uint32_t> made;
  laneSlot_.reserve(records + 1);
  while (count_ < records + 1) {
    made.push_back(count_);
    Grow();
    RecordAt(made.back()).flags = f::Free;  // made up front, not alive: counted and found as free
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
  // The generation survives the reset; starting it over could let an old handle match the new
  // tween.
  uint32_t generation = r.generation;
  r = TweenRecord{};
  r.generation = generation;
  return index;
}

void TweenEngine::Recycle(uint32_t index) {
  TweenRecord& r = RecordAt(index);
  // A second call for the same record stops here, so its index cannot enter free_ twice.
  if (r.flags & f::Free) return;
  if (r.kind == TweenKind::Sequence) {
    // Taken out first: recycling a member may not touch this list while it is walked.
    std::vector<SequenceEntry> children = std::move(ExtrasAt(index).children);
    // `parent` holds the sequence's index plus one, as AddToSequence writes it: members of
    // sequence 4 carry 5. The generation test skips a member whose record has been recycled since
    // it joined.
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
  // Create sets Listed along with the active_ entry. While it is set the index stays out of free_,
  // so Allocate cannot hand it out while that entry may still name it.
  bool listed = r.flags & f::Listed;
  r.flags = static_cast<uint16_t>(f::Free | (listed ? f::Listed : 0));
  if (!listed) free_.push_back(index);
}

// A tween that is killed but not yet recycled is still found, so callers test Killed themselves,
// as RenderMembers does.
TweenRecord* TweenEngine::Find(uint32_t index, uint32_t generation) {
  if (index == 0 || index >= count_) return nullptr;
  TweenRecord& r = RecordAt(index);
  if (r.generation != generation || (r.flags & f::Free)) return nullptr;
  Unlane(index);
  return &r;
}

const TweenRecord* TweenEngine::Peek(uint32_t index, uint32_t generation) {
  if (index == 0 || index >= count_) return nullptr;
  TweenRecord& r = RecordAt(index);
  if (r.generation != generation || (r.flags & f::Free)) return nullptr;
  SyncFromLane(index);
  return &r;
}

Tween TweenEngine::Create(TweenKind kind, float duration, ObjectHandle target, bool hasTarget) {
  uint32_t index = Allocate();
  TweenRecord& r = RecordAt(index);
  r.kind = kind;
  // A zero, negative or NaN duration fails the test and becomes 0, and its inverse is 0 too
  // instead of a division by zero.
  r.duration = duration > 0 ? duration : 0;
  r.inverseDuration = duration > 0 ? 1 / duration : 0;
  r.ease = defaultEase;
  r.target = target;
  r.flags =
      static_cast<uint16_t>(f::Playing | f::AutoKill | f::Listed | (hasTarget ? f::HasTarget : 0));
  active_.emplace_back(index);
  return Tween(this, index, r.generation);
}

Sequence TweenEngine::CreateSequence() {
  Tween t = Create(TweenKind::Sequence, 0, {}, false);
  RecordAt(t.index_).ease = Ease::Linear;
  return Sequence(this, t.index_, t.generation_);
}

// Transform tweens carry the transform's handle, so a scene object is looked up by its transform.
ObjectHandle TweenEngine::TargetOf(Object* target) const {
  if (auto* so = dynamic_cast<SceneObject*>(target)) return so->transform().handle();
  return target ? target->handle() : ObjectHandle{};
}

// Scans the whole pool, so the cost follows the records ever made, not the matches. `visit` may
// run callbacks that create tweens: records never move, so `r` stays valid, and count_ is read
// again each turn.
template <class F>
int TweenEngine::ForEachTweenOf(Object* target, F&& visit) {
  if (!target) return 0;
  ObjectHandle h = TargetOf(target), own = target->handle();
  int n = 0;
  for (uint32_t i = 1; i < count_; ++i) {
    TweenRecord& r = RecordAt(i);
    if ((r.flags & (f::Killed | f::Free)) || !(r.flags & f::HasTarget) ||
        !(r.target == h || r.target == own))
      continue;
    visit(i, r);
    ++n;
  }
  return n;
}

int TweenEngine::KillAllOf(Object* target, bool complete) {
  return ForEachTweenOf(target, [&](uint32_t i, TweenRecord&) { Kill(i, complete, false); });
}

int TweenEngine::PauseAllOf(Object* target) {
  return ForEachTweenOf(
      target, [](uint32_t, TweenRecord& r) { r.flags &= static_cast<uint16_t>(~f::Playing); });
}

int TweenEngine::PlayAllOf(Object* target) {
  // A completed tween is not set playing, yet it still counts in the result.
  return ForEachTweenOf(target, [](uint32_t, TweenRecord& r) {
    if (!(r.flags & f::Completed)) r.flags |= f::Playing;
  });
}

// Quiet kills: no completion and no onKill. Killing a sequence flags its members as well, so the
// loop skips those it reaches later.
void TweenEngine::KillAll() {
  for (uint32_t i = 1; i < count_; ++i)
    if (!(RecordAt(i).flags & (f::Killed | f::Free))) Kill(i, false, true);
}

size_t TweenEngine::AliveCount() const {
  size_t n = 0;
  for (uint32_t i = 1; i < count_; ++i) {
    // Splits the index by hand because RecordAt is not const: index 1030 is slot 6 of chunk 1.
    const TweenRecord& r = chunks_[i >> CHUNK_BITS][i & CHUNK_MASK];
    if (!(r.flags & (f::Killed | f::Free))) ++n;
  }
  return n;
}

}  // namespace engine
