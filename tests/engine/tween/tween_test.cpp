// Tweens: timelines, loops, sequences, callbacks, kills from inside callbacks, dead targets and
// recycled records. Most cases drive the engine by hand (Advance) for exact times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tween_animation.h"
#include "engine/tween/tween_engine.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

class TweenTest : public ::testing::Test {
 protected:
  TestWorld w;
  TweenEngine& engine = TweenEngine::Of(w.world);
  std::vector<std::string> trace;
  float value = 0;
  std::function<void(float)> Set() {
    return [this](float v) { value = v; };
  }
  std::function<void()> Note(std::string s) {
    return [this, s] { trace.push_back(s); };
  }
};

TEST_F(TweenTest, FloatTweenRunsItsTimelineAndCallbacksOnce) {
  Tween t = tween::Float(0, 10, 1, Set()).WithEase(Ease::Linear).AfterDelay(0.5f);
  t.WhenStarted(Note("start")).WhenCompleted(Note("complete")).WhenKilled(Note("kill"));
  engine.Advance(0.25f);
  EXPECT_EQ(value, 0);  // still waiting
  EXPECT_TRUE(trace.empty());
  engine.Advance(0.5f);
  EXPECT_NEAR(value, 2.5f, 1e-5);
  engine.Advance(1);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(trace, (std::vector<std::string>{"start", "complete", "kill"}));
  EXPECT_FALSE(t.IsAlive());
  engine.Advance(1);
  EXPECT_EQ(trace.size(), 3u);
}

TEST_F(TweenTest, TweensAdvanceInTheFrameInGameTime) {
  w.world.clock().timeScale = 0.5f;
  auto* o = w.Object("o");
  tween::Move(o->transform(), {6, 0, 0}, 1).WithEase(Ease::Linear);
  w.Frames(60);  // one real second at half speed
  EXPECT_NEAR(o->transform().position().x, 3, 1e-3);
}

TEST_F(TweenTest, LoopsEndWhereTheirKindSays) {
  struct Case {
    LoopKind kind;
    int loops;
    float at, expected;
    bool complete;
  } cases[] = {
      {LoopKind::Restart, 2, 1.5f, 0.5f, false},
      {LoopKind::Restart, 2, 3, 1, true},
      {LoopKind::Yoyo, 2, 1.25f, 0.75f, false},
      {LoopKind::Yoyo, 2, 3, 0, true},
      {LoopKind::Yoyo, 3, 5, 1, true},
      {LoopKind::Incremental, 2, 1.5f, 1.5f, false},
      {LoopKind::Incremental, 3, 9, 3, true},
      {LoopKind::Restart, -1, 100.25f, 0.25f, false},
      {LoopKind::Yoyo, -1, 101.25f, 0.75f, false},
  };
  for (const Case& c : cases) {
    int completions = 0;
    Tween t = tween::Float(0, 1, 1, Set())
                  .WithEase(Ease::Linear)
                  .Loop(c.loops, c.kind)
                  .KeepWhenComplete();
    t.WhenCompleted([&] { ++completions; });
    for (float done = 0; done + 0.25f <= c.at + 1e-4f; done += 0.25f) engine.Advance(0.25f);
    EXPECT_NEAR(value, c.expected, 1e-4)
        << static_cast<int>(c.kind) << " x" << c.loops << " at " << c.at;
    EXPECT_EQ(completions, c.complete ? 1 : 0);
    EXPECT_EQ(t.IsComplete(), c.complete);
    t.Kill();
  }
}

TEST_F(TweenTest, SequenceOrdersAppendsJoinsInsertsAndCalls) {
  auto* a = w.Object("a");
  auto* b = w.Object("b");
  Sequence s = tween::NewSequence();
  s.Append(
       tween::Move(a->transform(), {1, 0, 0}, 1).WithEase(Ease::Linear).WhenCompleted(Note("a")))
      .Join(tween::Scale(a->transform(), 2, 1).WhenCompleted(Note("a-scale")))
      .AppendCall(Note("call@1"))
      .AppendInterval(0.5f)
      .Append(
          tween::Move(b->transform(), {0, 2, 0}, 1).WithEase(Ease::Linear).WhenCompleted(Note("b")))
      .Insert(0.25f, tween::After(0, Note("after@0.25")))
      .InsertCall(0, Note("call@0"));
  s.WhenCompleted(Note("sequence"));
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  engine.Advance(0.1f);
  engine.Advance(0.4f);
  EXPECT_NEAR(a->transform().position().x, 0.5f, 1e-5);
  EXPECT_EQ(b->transform().position().y, 0);  // not yet started
  engine.Advance(1.5f);                       // at 2.0: b is half way
  EXPECT_NEAR(b->transform().position().y, 1, 1e-5);
  engine.Advance(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"call@0", "after@0.25", "a", "a-scale", "call@1", "b",
                                             "sequence"}));
  EXPECT_EQ(a->transform().localScale(), (Vector3{2, 2, 2}));
  EXPECT_FALSE(s.IsAlive());
  EXPECT_EQ(engine.AliveCount(), 0u);
}

TEST_F(TweenTest, LoopingSequenceReplaysCallsAndRestartsMembers) {
  auto* a = w.Object("a");
  Sequence s = tween::NewSequence();
  s.Append(tween::LocalMove(a->transform(), {1, 0, 0}, 1).WithEase(Ease::Linear))
      .AppendCall(Note("end"));
  s.Loop(3);
  engine.Advance(1.5f);
  EXPECT_NEAR(a->transform().localPosition().x, 0.5f, 1e-5);
  EXPECT_EQ(trace.size(), 1u);
  engine.Advance(2);
  EXPECT_EQ(trace.size(), 3u);
  EXPECT_EQ(a->transform().localPosition().x, 1);
}

TEST_F(TweenTest, KillingInsideCallbacksIsSafe) {
  // A tween that kills itself from its update callback writes no more values.
  Tween self;
  int updates = 0;
  self = tween::Float(0, 1, 1, Set()).WhenUpdated([&] {
    if (++updates == 2) self.Kill();
  });
  self.WhenCompleted(Note("self complete"));
  for (int i = 0; i < 10; ++i) engine.Advance(0.2f);
  EXPECT_EQ(updates, 2);
  EXPECT_FALSE(self.IsAlive());

  // A member's completion kills its sequence: nothing later in it runs.
  auto* o = w.Object("o");
  Sequence s = tween::NewSequence();
  s.Append(tween::After(0.5f, [&] { s.Kill(); })).AppendCall(Note("later call"));
  s.Append(tween::LocalMove(o->transform(), {5, 0, 0}, 1)).WhenCompleted(Note("sequence complete"));
  // Killing one member leaves the others (and the sequence) running.
  Tween member = tween::Scale(o->transform(), 3, 1);
  Sequence s2 = tween::NewSequence();
  s2.Append(member)
      .Join(tween::Float(0, 1, 1, Set()).WithEase(Ease::Linear))
      .WhenCompleted(Note("s2 complete"));
  engine.Advance(0.25f);
  member.Kill();
  for (int i = 0; i < 10; ++i) engine.Advance(0.25f);
  EXPECT_EQ(o->transform().localPosition().x, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"s2 complete"}));
  EXPECT_EQ(value, 1);
  EXPECT_LT(o->transform().localScale().x, 3);
  EXPECT_EQ(engine.AliveCount(), 0u);
}

TEST_F(TweenTest, DestroyedTargetsKillTheirTweensQuietly) {
  auto* moving = w.Object("moving");
  auto* waiting = w.Object("waiting");
  tween::Move(moving->transform(), {10, 0, 0}, 1)
      .WhenCompleted(Note("moved"))
      .WhenKilled(Note("killed"));
  tween::Jump(waiting->transform(), {10, 0, 0}, 2, 1, 1)
      .AfterDelay(1)
      .WhenStarted(Note("jump started"));
  // A value tween bound to an owner dies with it, before its setter could reach a dead object.
  auto* owner = w.Object("owner");
  tween::Float(0, 1, 1, Set()).BindTo(owner).WhenCompleted(Note("value done"));
  w.Seconds(0.5f);
  Destroy(moving);
  Destroy(waiting);
  Destroy(owner);
  w.Frame();  // destruction happens at the end of the frame; the tweens notice in the next one
  float seen = value;
  w.Seconds(2);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(value, seen);
  EXPECT_EQ(engine.AliveCount(), 0u);
  EXPECT_TRUE(w.log.Errors().empty());
}

// Killed by hand before the engine noticed the death (in an OnDestroy, say, or between the
// destruction and the next step): still quiet, completing or not.
TEST_F(TweenTest, KillingATweenOfADeadTargetOrOwnerRunsNoCallback) {
  auto* moving = w.Object("moving");
  auto* owner = w.Object("owner");
  Tween move = tween::Move(moving->transform(), {10, 0, 0}, 1).WhenKilled(Note("move killed"));
  Tween value = tween::Float(0, 1, 1, Set()).BindTo(owner).WhenKilled(Note("value killed"));
  Sequence seq = tween::NewSequence();
  seq.Append(tween::Float(0, 1, 1, Set())).BindTo(owner);
  seq.WhenKilled(Note("sequence killed")).WhenCompleted(Note("sequence completed"));
  w.Frame();
  Destroy(moving);
  Destroy(owner);
  w.Frame();
  move.Kill();
  value.Kill(true);
  seq.Kill(true);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(engine.AliveCount(), 0u);
  // A live target's kill still tells.
  Tween live =
      tween::Move(w.Object("live")->transform(), {1, 0, 0}, 1).WhenKilled(Note("live killed"));
  live.Kill();
  EXPECT_EQ(trace, (std::vector<std::string>{"live killed"}));
}

TEST_F(TweenTest, FinishedTweensAreRecycledAndStaleHandlesDoNothing) {
  Tween first = tween::Float(0, 1, 0.1f, Set());
  engine.Advance(0.2f);
  EXPECT_FALSE(first.IsAlive());
  engine.Advance(0);  // the record goes back to the pool
  size_t records = engine.RecordCount();
  Tween second = tween::Float(5, 6, 1, Set());
  EXPECT_EQ(engine.RecordCount(), records);  // the old record was reused
  first.Kill();
  first.Pause();
  first.WithEase(Ease::InBack).Loop(5);
  EXPECT_TRUE(second.IsAlive());
  EXPECT_TRUE(second.IsPlaying());
  EXPECT_FALSE(first == second);
}

TEST_F(TweenTest, ControlsRestartRewindCompleteAndTargets) {
  auto* o = w.Object("o");
  Transform& t = o->transform();
  Tween kept = tween::LocalMove(t, {4, 0, 0}, 1).WithEase(Ease::Linear).KeepWhenComplete();
  Tween spin = tween::LocalRotate(t, Vector3{0, 90, 0}, 10).WithEase(Ease::Linear);
  engine.Advance(0.5f);
  EXPECT_EQ(tween::PauseAllOf(o), 2);
  engine.Advance(0.5f);
  EXPECT_NEAR(t.localPosition().x, 2, 1e-5);
  tween::PlayAllOf(o);
  kept.Complete();
  EXPECT_EQ(t.localPosition().x, 4);
  EXPECT_TRUE(kept.IsAlive());  // kept for a restart
  kept.Restart();
  EXPECT_EQ(t.localPosition().x, 0);
  engine.Advance(0.25f);
  EXPECT_NEAR(t.localPosition().x, 1, 1e-5);
  kept.Rewind();
  engine.Advance(0.25f);
  EXPECT_EQ(t.localPosition().x, 0);
  EXPECT_EQ(tween::KillAllOf(&t, true), 2);  // completing: the rotation lands on its end
  EXPECT_NEAR(t.localEulerAngles().y, 90, 1e-3);
  EXPECT_FALSE(spin.IsAlive());
}

TEST_F(TweenTest, ChangedValuesTakeEffectOnRestart) {
  Tween fade = tween::Float(0, 1, 0.2f, Set()).KeepWhenComplete().Paused();
  engine.Advance(1);
  EXPECT_EQ(value, 0);
  fade.ChangeValues(0.5f, 0).Restart();
  EXPECT_EQ(value, 0);  // not started yet: the restart only plays it
  engine.Advance(0.3f);
  EXPECT_EQ(value, 0);
  fade.ChangeValues(0, 1).Restart();
  EXPECT_EQ(value, 0);
  engine.Advance(0.3f);
  EXPECT_EQ(value, 1);
}

TEST_F(TweenTest, TransformTweenVariants) {
  auto* o = w.Object("o");
  Transform& t = o->transform();
  // Shortest rotation from 0 to 350 turns 10 degrees backwards; Euler paths go the long way.
  tween::LocalRotate(t, Vector3{0, 350, 0}, 1).WithEase(Ease::Linear);
  engine.Advance(0.5f);
  EXPECT_NEAR(math::DeltaAngle(0, t.localEulerAngles().y), -5, 1e-3);
  engine.Advance(1);
  tween::LocalRotate(t, Vector3{0, 360, 0}, 1).Relative().WithEase(Ease::Linear);
  engine.Advance(0.5f);
  EXPECT_NEAR(t.localEulerAngles().y, 170, 1e-2);  // 350 + 180
  engine.Advance(1);
  t.SetLocalRotation(Quaternion::Identity());
  tween::LocalRotate(t, Vector3{0, 90, 0}, 1, RotationMode::AddLocal).WithEase(Ease::Linear);
  engine.Advance(1);
  EXPECT_NEAR(t.localEulerAngles().y, 90, 1e-2);

  // From: starts at the given value, ends where it was. Snapping rounds to whole units.
  t.SetLocalPosition({1, 0, 0});
  tween::LocalMove(t, {5, 0, 0}, 1).From().WithEase(Ease::Linear);
  engine.Advance(0.25f);
  EXPECT_NEAR(t.localPosition().x, 4, 1e-5);
  engine.Advance(1);
  EXPECT_EQ(t.localPosition().x, 1);
  tween::LocalMove(t, {2, 0, 0}, 1, true).Relative().WithEase(Ease::Linear);
  engine.Advance(0.3f);
  EXPECT_EQ(t.localPosition().x, 2);  // 1.6 snapped
  engine.Advance(1);
  EXPECT_EQ(t.localPosition().x, 3);

  // Punch: leaves the start and comes back to it exactly.
  t.SetLocalScale({1, 1, 1});
  tween::PunchScale(t, {1, 1, 1}, 1, 4, 0.5f);
  engine.Advance(0.125f);
  EXPECT_NEAR(t.localScale().x, 2, 1e-4);  // crest of the first swing
  engine.Advance(0.25f);
  EXPECT_NEAR(t.localScale().x, 1 - 0.75f * 0.5f, 1e-4);  // second swing, against the kick
  engine.Advance(1);
  EXPECT_EQ(t.localScale(), (Vector3{1, 1, 1}));

  // Jump: hops up on the way and lands on the end.
  t.SetPosition({0, 0, 0});
  tween::Jump(t, {4, 0, 0}, 2, 2, 1).WithEase(Ease::Linear);
  engine.Advance(0.25f);
  EXPECT_NEAR(t.position().x, 1, 1e-5);
  EXPECT_NEAR(t.position().y, 2, 1e-4);
  engine.Advance(1);
  EXPECT_EQ(t.position(), (Vector3{4, 0, 0}));

  // Shake: jitters and settles back on the start.
  t.SetLocalPosition({0, 1, 0});
  tween::ShakePosition(t, {1, 1, 1}, 0.5f, 20);
  engine.Advance(0.125f);
  EXPECT_GT((t.localPosition() - Vector3{0, 1, 0}).Magnitude(), 0);
  engine.Advance(1);
  EXPECT_EQ(t.localPosition(), (Vector3{0, 1, 0}));
}

TEST_F(TweenTest, ValueTweensOfIntsVectorsColoursAndCurves) {
  int coins = 0;
  std::vector<int> seen;
  tween::Int([&] { return coins; },
             [&](int v) {
               coins = v;
               seen.push_back(v);
             },
             10, 1)
      .WithEase(Ease::Linear);
  Color c{0, 0, 0, 1};
  tween::Colour([&] { return c; }, [&](Color v) { c = v; }, Color{1, 0.5f, 0, 0}, 1)
      .WithEase(Ease::Linear);
  Vector3 v;
  tween::Vector([&] { return v; }, [&](Vector3 x) { v = x; }, Vector3{0, 4, 0}, 1)
      .WithCurve(Curve::Linear(0, 0, 1, 2));  // a curve that ends at twice the change
  engine.Advance(0.46f);
  EXPECT_EQ(coins, 5);
  EXPECT_NEAR(c.g, 0.23f, 1e-5);
  EXPECT_NEAR(c.a, 0.54f, 1e-5);
  EXPECT_NEAR(v.y, 3.68f, 1e-4);
  engine.Advance(1);
  EXPECT_EQ(coins, 10);
  EXPECT_EQ(v.y, 8);
  EXPECT_EQ(seen.back(), 10);
}

TEST_F(TweenTest, AuthoredTweenAnimationRestartsFromItsBeginning) {
  auto* o = w.Object("tower");
  auto* anim = o->AddComponent<TweenAnimation>();
  EXPECT_TRUE(anim->tween().IsAlive());
  // Authored values are read when the component is created; these are set afterwards, so a
  // fresh one is made from them by hand.
  auto o2 = SceneObject::NewDetached("hit");
  auto* a2 = new TweenAnimation();
  a2->kind = TweenAnimationKind::PunchScale;
  a2->amount = {0.5f, 0.5f, 0.5f};
  a2->duration = 0.5f;
  a2->vibrato = 2;
  a2->playOnStart = false;
  o2->AttachDetached(std::unique_ptr<Component>(a2));
  SceneObject* hit = o2.get();
  o->AdoptChild(std::move(o2));
  w.Seconds(1);
  EXPECT_EQ(hit->transform().localScale(), (Vector3{1, 1, 1}));  // waits for a restart
  a2->Restart();
  w.Seconds(0.12f);
  float mid = hit->transform().localScale().x;
  EXPECT_GT(mid, 1.2f);
  a2->Restart();  // hit again mid-punch: back to the start, not to the swollen scale
  EXPECT_EQ(hit->transform().localScale(), (Vector3{1, 1, 1}));
  w.Seconds(1);
  EXPECT_EQ(hit->transform().localScale(), (Vector3{1, 1, 1}));
  EXPECT_TRUE(a2->tween().IsAlive());
}

}  // namespace
}  // namespace engine
