#pragma once
// The tween engine: every tween of one world, advanced in the frame's tween step. Most code uses
// the tween:: shortcuts in tween.h, which reach the current world's engine through Of().
//
// Records live in fixed-size chunks (their addresses never move) and are recycled: a killed
// tween's record returns to a free list at the next step and its handles read dead from the
// moment it is killed. Once enough records exist, advancing allocates nothing.
//
// Where each part lives:
//   tween_engine.cpp    the record pool (create, recycle, look up) and the by-target calls
//   tween_advance.cpp   the frame's walk over the top-level tweens and its fast lane
//   tween_timeline.cpp  where a tween stands on its timeline: start, loops, completion, control
//   tween_sequence.cpp  sequences: their members, their calls, and how a position is shown
//   tween_apply.cpp     the values: start values taken, then each kind's value written
// The records themselves (engine/tween/detail/tween_record.h) are private to this module.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace engine {

enum class TweenKind : uint8_t;
struct TweenRecord;
struct TweenExtras;
struct ActiveTween;

class TweenEngine : public WorldSystem {
 public:
  TweenEngine();
  ~TweenEngine() override;

  // The world's engine, added on first use.
  static TweenEngine& Of(World& world);

  void OnTweens(float frameTime) override { Advance(frameTime); }
  // Advances every playing top-level tween by `seconds` (times the time scales).
  void Advance(float seconds);

  float timeScale = 1;  // applies to every tween on top of its own
  Ease defaultEase = Ease::OutQuad;

  Sequence CreateSequence();

  int KillAllOf(Object* target, bool complete);
  int PauseAllOf(Object* target);
  int PlayAllOf(Object* target);
  void KillAll();

  size_t AliveCount() const;  // tweens not yet killed (sequence members included)
  size_t RecordCount() const { return count_; }  // records ever made (alive and recycled)
  void Reserve(size_t records);  // makes records up front, so later tweens allocate less

 private:
  // The handles and the creation shortcuts reach the records through the calls below; their
  // inline ones are defined in detail/tween_record.h.
  friend class Tween;
  friend class Sequence;
  friend struct TweenAccess;

  static constexpr uint32_t CHUNK_BITS = 10;
  static constexpr uint32_t CHUNK_SIZE = 1u << CHUNK_BITS;
  static constexpr uint32_t CHUNK_MASK = CHUNK_SIZE - 1;

  static constexpr uint32_t NOT_LANED = UINT32_MAX;
  enum class LaneStep : uint8_t { Stepped, Left, Failed };

  // ---- the record pool (tween_engine.cpp) ----
  // A new tween of the given kind, playing, killed when it completes.
  Tween Create(TweenKind kind, float duration, ObjectHandle target, bool hasTarget);
  inline TweenRecord* RecordOf(const Tween& t);
  inline TweenExtras* ExtrasOf(const Tween& t);
  inline FloatSetter* FloatSetterOf(const Tween& t);
  // The live record, taken out of the frame's fast lane first (so it may be changed freely).
  TweenRecord* Find(uint32_t index, uint32_t generation);
  // The live record for reading, brought up to date but left in the fast lane.
  const TweenRecord* Peek(uint32_t index, uint32_t generation);
  inline TweenRecord& RecordAt(uint32_t index);
  inline const TweenRecord& RecordAt(uint32_t index) const;
  inline TweenExtras& ExtrasAt(uint32_t index);
  // Float setters sit apart from the other extras: a float tween reads one every frame.
  inline FloatSetter& FloatSetterAt(uint32_t index);
  uint32_t Allocate();
  void Grow();  // one more record (and chunk when needed)
  void Recycle(uint32_t index);
  ObjectHandle TargetOf(Object* target) const;
  // Calls visit(index, record) for every live tween of `target`; returns how many there were.
  template <class F>
  int ForEachTweenOf(Object* target, F&& visit);

  // ---- the frame's walk and the fast lane (tween_advance.cpp; see ActiveTween) ----
  // Joining copies a qualifying record's timeline into its walk entry; leaving (or a sync)
  // writes the clock back.
  bool Join(size_t position);
  void Unlane(uint32_t index);
  void SyncFromLane(uint32_t index);
  LaneStep StepLaned(size_t position, float seconds);
  LaneStep CallSetter(uint32_t index, FloatSetter::Call call, FloatSetter::Bits bits, float value);
  // A tween whose setter or step threw: the error logged, the tween killed quietly.
  [[gnu::cold]] void KillFailed(uint32_t index, const std::exception& err);
  // A tween the lane did not take: advanced by `seconds` and shown on the general path.
  // Inline (in tween_advance.cpp, its one user) as it runs for most tweens every frame.
  inline void StepGeneral(uint32_t index, float seconds);
  void Keep(size_t from, size_t to);  // moves a walk entry down while compacting
  // After a tween's step: recycles it when killed; true when it leaves the top-level walk
  // (recycled, or taken into a sequence).
  bool Retire(uint32_t index);

  // ---- the timeline (tween_timeline.cpp) ----
  // Shows record `index` at `time` of its own timeline; false when it died on the way.
  bool Render(uint32_t index, float time);
  // Shows the start again when a started tween is rewound into its delay.
  bool RenderDelay(uint32_t index);
  // After a step was shown: the update callback, then completion (and auto-kill) once the last
  // loop is over; false when the tween died on the way.
  inline bool Finish(uint32_t index, bool finished);  // inline: every step ends here
  void Restart(uint32_t index, bool play);
  void Complete(uint32_t index);
  void Kill(uint32_t index, bool complete, bool quiet);
  float TotalDuration(const TweenRecord& r) const;  // delay + all loops (endless: one loop)
  // The target (or bound owner) of the tween and of every sequence it is in are alive.
  bool TargetAlive(const TweenRecord& r) const;
  // After user code ran for tween `index`: true when it is still alive and so is its target;
  // a target that code freed at once (between frames) kills the tween quietly.
  bool GoesOn(uint32_t index);
  bool Fire(uint32_t index, std::function<void()> TweenExtras::*which);

  // ---- sequences (tween_sequence.cpp) ----
  // Shows a sequence at progress `u` of `loop`, first finishing the loop shown before.
  bool RenderSequenceLoop(uint32_t index, float u, int loop);
  // Shows a sequence at `position` of its current loop: its members, then the calls crossed.
  bool RenderSequence(uint32_t index, float position, bool fromStart);
  bool RenderMembers(uint32_t index, float position, bool backwards);
  bool RunCalls(uint32_t index, float position, float last, bool backwards, bool fresh);
  void AddToSequence(uint32_t sequence, Tween child, float at);
  void AddCall(uint32_t sequence, float at, std::function<void()> call);

  // ---- values (tween_apply.cpp) ----
  void Startup(uint32_t index);
  void Apply(uint32_t index, float progress, int loop);

  std::vector<std::unique_ptr<TweenRecord[]>> chunks_;
  std::vector<std::unique_ptr<TweenExtras[]>> extras_;
  std::vector<std::unique_ptr<FloatSetter[]>> floatSetters_;
  uint32_t count_ = 1;  // record 0 is never used
  std::vector<uint32_t> free_;
  std::vector<ActiveTween> active_;  // top-level tweens, in creation order
  std::vector<uint32_t> laneSlot_;   // record index → its entry in active_, or NOT_LANED
  bool advancing_ = false;
};

}  // namespace engine
