// The fast lane for plain float tweens (pointer targets and setters) against the general path:
// the same values, states and lifetimes frame by frame, the walk order kept, and user code in
// setters that changes the engine underneath the lane.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tween/tween_engine.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

class TweenLaneTest : public ::testing::Test {
 protected:
  TestWorld w;
  TweenEngine& engine = TweenEngine::Of(w.world);
};

enum class Op { None, Pause, Play, Restart, Rewind, Complete, Kill, ChangeValues, Ease, Loops };

struct LaneCase {
  const char* name;
  Ease ease;
  int loops;
  LoopKind kind;
  float delay, duration;
  bool fromGiven;  // Float(from, to, …) or the forms that read the start value
  bool keep;       // KeepWhenComplete
  Op op;
  int opFrame;
};

// Three tweens made alike: a pointer target and a setter (both laned once running) and a setter
// with an update callback that does nothing (always on the general path).
struct Trio {
  float pointerValue = 3, setterValue = 3, generalValue = 3;
  Tween tweens[3];
};

void Make(Trio& t, const LaneCase& c) {
  auto set = [](float* v) { return [v](float x) { *v = x; }; };
  auto get = [](float* v) { return [v] { return *v; }; };
  if (c.fromGiven) {
    t.tweens[0] = tween::Float(-2, 5, c.duration, &t.pointerValue);
    t.tweens[1] = tween::Float(-2, 5, c.duration, set(&t.setterValue));
    t.tweens[2] = tween::Float(-2, 5, c.duration, set(&t.generalValue));
  } else {
    t.tweens[0] = tween::Float(&t.pointerValue, 5, c.duration);
    t.tweens[1] = tween::Float(get(&t.setterValue), set(&t.setterValue), 5, c.duration);
    t.tweens[2] = tween::Float(get(&t.generalValue), set(&t.generalValue), 5, c.duration);
  }
  t.tweens[2].WhenUpdated([] {});
  for (Tween& tw : t.tweens) {
    tw.WithEase(c.ease).Loop(c.loops, c.kind).AfterDelay(c.delay);
    if (c.keep) tw.KeepWhenComplete();
  }
}

void Apply(Tween& t, Op op) {
  switch (op) {
    case Op::None:
      break;
    case Op::Pause:
      t.Pause();
      break;
    case Op::Play:
      t.Pause();
      t.Play();
      break;
    case Op::Restart:
      t.Restart();
      break;
    case Op::Rewind:
      t.Rewind();
      break;
    case Op::Complete:
      t.Complete();
      break;
    case Op::Kill:
      t.Kill();
      break;
    case Op::ChangeValues:
      t.ChangeValues(1, -1);
      break;
    case Op::Ease:
      t.WithEase(Ease::InOutSine);
      break;
    case Op::Loops:
      t.Loop(2, LoopKind::Yoyo);
      break;
  }
}

TEST_F(TweenLaneTest, LaneMatchesTheGeneralPathFrameByFrame) {
  const LaneCase cases[] = {
      {"restart x3", Ease::OutQuad, 3, LoopKind::Restart, 0.2f, 0.5f, true, false, Op::None, 0},
      {"endless yoyo", Ease::Linear, -1, LoopKind::Yoyo, 0, 0.3f, true, false, Op::None, 0},
      {"incremental", Ease::InCubic, 2, LoopKind::Incremental, 0, 0.7f, false, false, Op::None, 0},
      {"out cubic kept", Ease::OutCubic, 1, LoopKind::Restart, 0.1f, 1, false, true, Op::None, 0},
      {"back, parameters", Ease::OutBack, 2, LoopKind::Yoyo, 0, 0.6f, true, false, Op::None, 0},
      {"elastic endless", Ease::InOutElastic, -1, LoopKind::Restart, 0.05f, 0.4f, false, false,
       Op::None, 0},
      {"paused", Ease::InQuad, -1, LoopKind::Restart, 0, 0.5f, true, false, Op::Pause, 5},
      {"played again", Ease::InQuad, -1, LoopKind::Yoyo, 0, 0.5f, true, false, Op::Play, 5},
      {"restarted", Ease::OutQuad, -1, LoopKind::Restart, 0.3f, 0.5f, false, false, Op::Restart, 6},
      {"rewound", Ease::OutQuad, 4, LoopKind::Restart, 0.3f, 0.5f, true, true, Op::Rewind, 6},
      {"completed", Ease::OutQuad, 3, LoopKind::Yoyo, 0, 0.5f, true, false, Op::Complete, 4},
      {"completed, kept", Ease::Linear, 3, LoopKind::Restart, 0, 0.5f, true, true, Op::Complete, 4},
      {"killed", Ease::Linear, -1, LoopKind::Restart, 0, 0.5f, true, false, Op::Kill, 3},
      {"new values", Ease::Linear, -1, LoopKind::Restart, 0, 0.5f, true, false, Op::ChangeValues,
       3},
      {"new ease", Ease::OutQuad, -1, LoopKind::Restart, 0, 0.5f, true, false, Op::Ease, 3},
      {"new loops", Ease::OutQuad, -1, LoopKind::Restart, 0, 0.5f, true, false, Op::Loops, 3},
  };
  // Uneven frames: loop ends fall inside frames, on frame edges and several in one frame.
  const float frames[] = {0.1f, 0.05f, 0.3f, 0,    0.17f, 0.5f,  0.016f, 0.25f, 1.0f, 0.033f,
                          0.2f, 0.4f,  0.1f, 0.6f, 0.01f, 0.35f, 2.0f,   0.05f, 0.3f, 0.125f};
  for (const LaneCase& c : cases) {
    SCOPED_TRACE(c.name);
    Trio t;
    Make(t, c);
    for (int f = 0; f < static_cast<int>(std::size(frames)); ++f) {
      if (c.op != Op::None && f == c.opFrame)
        for (Tween& tw : t.tweens) Apply(tw, c.op);
      engine.Advance(frames[f]);
      SCOPED_TRACE("frame " + std::to_string(f));
      // The lane takes progress as time × 1 / duration (a multiply where the general path
      // divides), so values may differ in the last bits; the pointer and setter forms agree.
      EXPECT_NEAR(t.pointerValue, t.generalValue, 1e-5f * (1 + std::fabs(t.generalValue)));
      EXPECT_EQ(t.pointerValue, t.setterValue);
      const Tween& general = t.tweens[2];
      for (int k = 0; k < 2; ++k) {
        const Tween& laned = t.tweens[k];
        EXPECT_EQ(laned.IsAlive(), general.IsAlive());
        EXPECT_EQ(laned.IsPlaying(), general.IsPlaying());
        EXPECT_EQ(laned.IsComplete(), general.IsComplete());
        EXPECT_EQ(laned.IsStarted(), general.IsStarted());
        EXPECT_EQ(laned.Elapsed(), general.Elapsed());
        EXPECT_EQ(laned.CompletedLoops(), general.CompletedLoops());
      }
    }
    for (Tween& tw : t.tweens) tw.Kill();
    engine.Advance(0);
    EXPECT_EQ(engine.AliveCount(), 0u);
  }
  EXPECT_TRUE(w.log.Errors().empty());
}

TEST_F(TweenLaneTest, WalkOrderIsCreationOrderWhateverThePath) {
  // Setters on the lane and callbacks on the general path interleave as they were created.
  std::vector<std::string> trace;
  auto note = [&](std::string s) { return [&trace, s](float) { trace.push_back(s); }; };
  float ignored = 0;
  tween::Float(0, 1, 1, note("a")).Loop(-1);
  tween::Float(0, 1, 1, &ignored).Loop(-1);
  tween::Float(0, 1, 1, note("b")).Loop(-1).WhenUpdated([&] { trace.push_back("b updated"); });
  tween::Float(0, 1, 1, note("c")).Loop(-1);
  engine.Advance(0.1f);
  for (int frame = 0; frame < 3; ++frame) {
    trace.clear();
    engine.Advance(0.4f);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "b updated", "c"}));
  }
}

TEST_F(TweenLaneTest, SettersMayChangeTheEngineUnderTheLane) {
  // Each setter below runs on the lane and does something to the engine; the tween after them
  // must keep advancing exactly once per frame.
  std::vector<Tween> made;
  float spawned = 0, last = 0;
  Tween selfPausing, selfKilling;
  int pausingCalls = 0, killingCalls = 0;
  selfPausing = tween::Float(0, 1, 1, [&](float) {
                  if (++pausingCalls == 3) selfPausing.Pause();
                }).Loop(-1);
  selfKilling = tween::Float(0, 1, 1, [&](float) {
                  if (++killingCalls == 2) selfKilling.Kill();
                }).Loop(-1);
  // Creating many tweens inside a setter grows the walk list while it is walked.
  tween::Float(0, 1, 1, [&](float) {
    if (made.empty())
      for (int i = 0; i < 2000; ++i)
        made.push_back(tween::Float(0, 1, 1, &spawned).WithEase(Ease::Linear));
  }).Loop(-1);
  tween::Float(0, 10, 1, &last).WithEase(Ease::Linear);
  for (int frame = 1; frame <= 5; ++frame) {
    engine.Advance(0.1f);
    EXPECT_NEAR(last, static_cast<float>(frame), 1e-4) << frame;
  }
  EXPECT_EQ(pausingCalls, 3);
  EXPECT_TRUE(selfPausing.IsAlive());
  EXPECT_FALSE(selfPausing.IsPlaying());
  EXPECT_EQ(killingCalls, 2);
  EXPECT_FALSE(selfKilling.IsAlive());
  // Made during the first frame (before that setter's tween joined the lane), so first stepped
  // in the second frame.
  EXPECT_NEAR(spawned, 0.4f, 1e-5);
  for (const Tween& t : made) EXPECT_NEAR(t.Elapsed(), 0.4f, 1e-5);
  selfPausing.Play();
  engine.Advance(0.1f);
  EXPECT_EQ(pausingCalls, 4);
}

// A counter the mutable setter below reports to: a global, so the setter's own state is all it
// carries.
int g_mutableSetterCount = 0;

TEST_F(TweenLaneTest, SetterCopiesInTheWalkStayTrueToTheirSetters) {
  // A setter small enough to be copied into the walk grows the walk while it runs (moving the
  // entry it was copied from) and then uses its capture.
  struct Sink {
    std::vector<Tween> made;
    float value = 0;
    float spawned = 0;
  } sink;
  Sink* s = &sink;
  tween::Float(0, 1, 1, [s](float v) {
    if (s->made.empty())
      for (int i = 0; i < 3000; ++i) s->made.push_back(tween::Float(0, 1, 1, &s->spawned));
    s->value = v;
  }).WithEase(Ease::Linear);
  // A setter with state of its own that changes on every call: one state, whichever path calls
  // it (pausing and playing again takes the tween off the lane and back).
  g_mutableSetterCount = 0;
  Tween counted =
      tween::Float(0, 1, 1, [n = 0](float) mutable { g_mutableSetterCount = ++n; }).Loop(-1);
  for (int frame = 1; frame <= 6; ++frame) {
    if (frame == 3) {
      counted.Pause();
      counted.Play();
    }
    engine.Advance(0.1f);
    EXPECT_NEAR(sink.value, 0.1f * static_cast<float>(frame), 1e-5) << frame;
  }
  EXPECT_EQ(g_mutableSetterCount, 6);
  EXPECT_EQ(sink.made.size(), 3000u);
}

TEST_F(TweenLaneTest, ThrowingSetterKillsItsTweenAndTheRestRunOn) {
  // A setter that throws kills its tween with a log line whichever path it is on.
  float before = 0, after = 0;
  int badCalls = 0, lanedCalls = 0;
  tween::Float(0, 10, 1, &before).WithEase(Ease::Linear);
  Tween bad = tween::Float(0, 1, 1,
                           [&](float) {
                             if (++badCalls == 2) throw std::runtime_error("no");
                           })
                  .Loop(-1)
                  .WhenKilled([] { FAIL() << "a failing tween dies quietly"; });
  Tween laned = tween::Float(0, 1, 1, [&](float) {
                  if (++lanedCalls == 4) throw std::runtime_error("no");
                }).Loop(-1);
  tween::Float(0, 10, 1, &after).WithEase(Ease::Linear);
  for (int frame = 1; frame <= 5; ++frame) engine.Advance(0.1f);
  EXPECT_FALSE(bad.IsAlive());
  EXPECT_FALSE(laned.IsAlive());
  EXPECT_EQ(badCalls, 2);
  EXPECT_EQ(lanedCalls, 4);
  EXPECT_NEAR(before, 5, 1e-4);
  EXPECT_NEAR(after, 5, 1e-4);  // not stepped twice by a half compacted walk
  EXPECT_EQ(w.log.Errors().size(), 2u);
  EXPECT_EQ(engine.AliveCount(), 2u);
}

TEST_F(TweenLaneTest, PointerTweensDieWithTheirOwnerAndKillAll) {
  auto* owner = w.Object("owner");
  float bound = 0, free = 0;
  tween::Float(0, 1, 1, &bound).BindTo(owner).Loop(-1);
  Tween loose = tween::Float(0, 1, 1, &free).Loop(-1);
  w.Seconds(0.5f);
  Destroy(owner);
  w.Frame();
  float seen = bound;
  w.Seconds(0.5f);
  EXPECT_EQ(bound, seen);
  EXPECT_GT(free, 0);
  engine.KillAll();
  float stopped = free;
  engine.Advance(0.3f);
  EXPECT_EQ(free, stopped);
  EXPECT_FALSE(loose.IsAlive());
  EXPECT_EQ(engine.AliveCount(), 0u);

  Tween none = tween::Float(nullptr, 1, 1);  // nothing to write: refused with a message
  EXPECT_FALSE(none.IsAlive());
  EXPECT_EQ(w.log.Errors().size(), 1u);
}

}  // namespace
}  // namespace engine
