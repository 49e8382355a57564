#pragma once
// The tween engine: every tween of one world, advanced in the frame's tween step. Most code uses
// the tween:: shortcuts in tween.h, which reach the current world's engine through Of().
//
// Records live in fixed-size chunks (their addresses never move) and are recycled: a killed
// tween's record returns to a free list at the next step and its handles read dead from the
// moment it is killed. Once enough records exist, advancing allocates nothing.

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_record.h"

namespace engine {

class TweenEngine : public WorldSystem {
 public:
  TweenEngine();
  ~TweenEngine() override;

  // The world's engine, added on first use.
  static TweenEngine& Of(World& world);

  void OnTweens(float frameTime) override { Advance(frameTime); }
  // Advances every playing top-level tween by `seconds` (times the time scales).
  void Advance(float seconds);

  float timeScale = 1;            // applies to every tween on top of its own
  Ease defaultEase = Ease::OutQuad;

  // A new tween of the given kind, playing, killed when it completes.
  Tween Create(TweenKind kind, float duration, ObjectHandle target, bool hasTarget);
  Sequence CreateSequence();

  int KillAllOf(Object* target, bool complete);
  int PauseAllOf(Object* target);
  int PlayAllOf(Object* target);
  void KillAll();

  size_t AliveCount() const;      // tweens not yet killed (sequence members included)
  size_t RecordCount() const { return count_; }  // records ever made (alive and recycled)
  void Reserve(size_t records);   // makes records up front, so later tweens allocate less

  // ---- used by the handles and the creation shortcuts ----
  TweenRecord* RecordOf(const Tween& t) { return t.engine_ == this ? Find(t.index_, t.generation_) : nullptr; }
  TweenExtras* ExtrasOf(const Tween& t) { return RecordOf(t) ? &ExtrasAt(t.index_) : nullptr; }
  FloatSetter* FloatSetterOf(const Tween& t) {
    return RecordOf(t) ? &FloatSetterAt(t.index_) : nullptr;
  }
  // The live record, taken out of the frame's fast lane first (so it may be changed freely).
  TweenRecord* Find(uint32_t index, uint32_t generation);
  // The live record for reading, brought up to date but left in the fast lane.
  const TweenRecord* Peek(uint32_t index, uint32_t generation);
  TweenRecord& RecordAt(uint32_t index) { return chunks_[index >> CHUNK_BITS][index & CHUNK_MASK]; }
  TweenExtras& ExtrasAt(uint32_t index) { return extras_[index >> CHUNK_BITS][index & CHUNK_MASK]; }
  // Float setters sit apart from the other extras: a float tween reads one every frame.
  FloatSetter& FloatSetterAt(uint32_t index) {
    return floatSetters_[index >> CHUNK_BITS][index & CHUNK_MASK];
  }
  void Restart(uint32_t index, bool play);
  void Complete(uint32_t index);
  void Kill(uint32_t index, bool complete, bool quiet);
  void AddToSequence(uint32_t sequence, Tween child, float at);
  void AddCall(uint32_t sequence, float at, std::function<void()> call);
  float TotalDuration(const TweenRecord& r) const;  // delay + all loops (endless: one loop)

 private:
  static constexpr uint32_t CHUNK_BITS = 10;
  static constexpr uint32_t CHUNK_SIZE = 1u << CHUNK_BITS;
  static constexpr uint32_t CHUNK_MASK = CHUNK_SIZE - 1;

  static constexpr uint32_t NOT_LANED = UINT32_MAX;
  enum class LaneStep : uint8_t { Stepped, Left, Failed };

  uint32_t Allocate();
  void Grow();  // one more record (and chunk when needed)
  void Recycle(uint32_t index);
  // The fast lane (see ActiveTween): joining copies a qualifying record's timeline into its
  // walk entry; leaving (or a sync) writes the clock back.
  bool Join(size_t position);
  void Unlane(uint32_t index);
  void SyncFromLane(uint32_t index);
  LaneStep StepLaned(size_t position, float seconds);
  LaneStep CallSetter(uint32_t index, FloatSetter::Call call, FloatSetter::Bits bits, float value);
  [[gnu::cold]] void SetterFailed(uint32_t index, const std::exception& err);
  void Keep(size_t from, size_t to);  // moves a walk entry down while compacting
  // After a tween's step: recycles it when killed; true when it leaves the top-level walk
  // (recycled, or taken into a sequence).
  bool Retire(uint32_t index);
  // Shows record `index` at `time` of its own timeline; false when it died on the way.
  bool Render(uint32_t index, float time);
  bool RenderSequence(uint32_t index, float position, bool fromStart);
  void Startup(uint32_t index);
  void Apply(uint32_t index, float progress, int loop);
  bool TargetAlive(const TweenRecord& r) const;
  bool Fire(uint32_t index, std::function<void()> TweenExtras::*which);
  ObjectHandle TargetOf(Object* target) const;
  // Calls visit(index, record) for every live tween of `target`; returns how many there were.
  template <class F>
  int ForEachTweenOf(Object* target, F&& visit);

  std::vector<std::unique_ptr<TweenRecord[]>> chunks_;
  std::vector<std::unique_ptr<TweenExtras[]>> extras_;
  std::vector<std::unique_ptr<FloatSetter[]>> floatSetters_;
  uint32_t count_ = 1;               // record 0 is never used
  std::vector<uint32_t> free_;
  std::vector<ActiveTween> active_;  // top-level tweens, in creation order
  std::vector<uint32_t> laneSlot_;   // record index → its entry in active_, or NOT_LANED
  bool advancing_ = false;
};

}  // namespace engine
