// The kit's movement effects: the slot rule, organised jumps, the spending tween and the
// vanishing effects, with their numbers.
#include <gtest/gtest.h>

// The macro is defined ahead of the kit headers because a header can only test a macro that exists
// before its include. The logging test at the end expects its message to reach the world's log.
#define ENABLE_LOGS 1
#include "kit/helpers/arcade_idle_helper.h"
#include "kit/helpers/editor_only_debugger.h"
#include "kit/helpers/interactable_tweener.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::Helpers {
namespace {

using engine::ApproxEqual;
using engine::Vector3;
using testing::KitWorld;

TEST(ArcadeIdleHelperTest, SlotRuleFillsARowThenTheRowsOfALayerThenTheNextLayer) {
  Inventory::RowColumnHeight grid{2, 3, 4, 0.5f, 2};
  struct Case {
    int index;
    Vector3 point;
  };
  // Worked through for slot 13: a layer holds 2 × 3 = 6 slots, so 13 / 6 = 2 layers up gives y =
  // 1, and the remainder 1 is the second column, x = 2. Slot 30 lies past the grid's 2 × 3 × 4 =
  // 24 slots and still gets layer 5, y = 2.5, so the rule does not cap the height.
  for (Case c : {Case{0, {0, 0, 0}}, Case{2, {4, 0, 0}}, Case{3, {0, 0, 2}}, Case{5, {4, 0, 2}},
                 Case{6, {0, 0.5f, 0}}, Case{13, {2, 1, 0}}, Case{30, {0, 2.5f, 0}}}) {
    EXPECT_EQ(ArcadeIdleHelper::GetPoint(c.index, grid), c.point) << "slot " << c.index;
  }
}

TEST(ArcadeIdleHelperTest, JumpOrganizedLandsInTheSlotOfTheTurnedPivotAndTurnsTheItem) {
  KitWorld w;
  engine::SceneObject* pivot = w.Object("Pivot");
  pivot->transform().SetPositionAndRotation({10, 0, 0}, engine::Quaternion::Euler(0, 90, 0));
  engine::SceneObject* holder = w.Object("Holder");
  // The raised holder tells the spaces apart: a landing point worked out in the parent's space
  // instead of the pivot's would end 5 units too high.
  holder->transform().SetPosition({0, 5, 0});
  engine::SceneObject* item = w.Object("Item", holder);
  bool turned = false;
  ArcadeIdleHelper::JumpOrganized(
      {&item->transform(), &pivot->transform(), {2, 2, 1, 1, 1}, 3, 0.5f}, [&] { turned = true; });
  w.Seconds(0.55f);
  EXPECT_TRUE(turned);
  EXPECT_EQ(item->parent(), holder) << "the item keeps its parent";
  // Slot 3 is (1, 0, 1) in the pivot's space; turned 90° about y that is (1, 0, -1).
  EXPECT_TRUE(ApproxEqual(item->transform().position(), Vector3{11, 0, -1}, 1e-3f))
      << item->transform().position().y;
  EXPECT_NEAR(item->transform().localEulerAngles().y, 180, 1e-2);
}

TEST(ArcadeIdleHelperTest, SpendResourceRunsToWhatCanBePaidInItsShareOfTheTime) {
  struct Case {
    int required, collected, mine, target;
    float seconds;
  };
  // Price 100 with 30 at hand: 0 → 30 in 0.3 × speed. With 500: the whole price in speed.
  // A second payment from 30 with 500 at hand: 30 → 100 in the full time (100/100 × speed).
  for (Case c : {Case{100, 0, 30, 30, 0.6f}, Case{100, 0, 500, 100, 2}, Case{100, 30, 500, 100, 2},
                 Case{0, 0, 10, 0, 0}}) {
    KitWorld w;
    std::vector<int> seen;
    engine::Tween t;
    ArcadeIdleHelper::SpendResource(c.required, c.collected, c.mine, t, 2, engine::Ease::Linear,
                                    [&](int v) { seen.push_back(v); });
    EXPECT_NEAR(t.Duration(), c.seconds, 1e-4) << c.required << "/" << c.mine;
    w.Seconds(c.seconds + 0.1f);
    // Even the free case, price 0 and duration 0, has to report a value at least once. The
    // assertion also stops the test before back() is called on an empty vector, which would be
    // undefined.
    ASSERT_FALSE(seen.empty()) << c.required << "/" << c.mine;
    EXPECT_EQ(seen.back(), c.target);
    // Sorted allows repeated values but no step back, so an overshoot that returns to the target
    // fails here even when the last value is right.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  }
}

TEST(ArcadeIdleHelperTest, VanishingEffectsEndDeactivated) {
  KitWorld w;
  engine::SceneObject* target = w.Object("Target");
  target->transform().SetPosition({0, 0, 4});
  engine::SceneObject* a = w.Object("A");
  engine::SceneObject* b = w.Object("B");
  ArcadeIdleHelper::JumpToDisappearSlowly(a->transform(), target->transform(), 2, 2, 0.5f);
  bool jumped = false;
  ArcadeIdleHelper::SetParentAndJump(b->transform(), target->transform(), [&] { jumped = true; });
  // The new parent is expected at once, before a single frame has run, while the deactivation only
  // comes with the end of the jump.
  EXPECT_EQ(b->parent(), target);
  // The two checkpoints separate the effects: after 0.45 s b has finished and a still shows, and
  // after 0.75 s in all a is gone as well.
  w.Seconds(0.45f);
  EXPECT_TRUE(jumped);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_TRUE(a->activeSelf());
  w.Seconds(0.3f);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(ApproxEqual(a->transform().position(), Vector3{0, 0, 4}, 1e-4f));
  EXPECT_LT(a->transform().localScale().x, 1e-30f);
}

TEST(ArcadeIdleHelperTest, ClearStopsWithoutCompleting) {
  KitWorld w;
  engine::SceneObject* a = w.Object("A");
  engine::SceneObject* target = w.Object("Target");
  target->transform().SetPosition({8, 0, 0});
  bool done = false;
  ArcadeIdleHelper::Jump(a->transform(), target->transform(), 1, 1, 1, [&] { done = true; });
  w.Seconds(0.5f);
  ArcadeIdleHelper::Clear(a->transform());
  Vector3 stopped = a->transform().position();
  w.Seconds(1);
  EXPECT_FALSE(done);
  // A whole second passes after Clear, longer than what was left of the jump, so a tween that was
  // merely delayed would have moved the object or run the callback.
  EXPECT_EQ(a->transform().position(), stopped);
  EXPECT_LT(stopped.x, 8);
}

TEST(InteractableTweenerTest, SpinsAndBobsAndResumesWhereItStood) {
  KitWorld w;
  engine::SceneObject* item = w.Object("Item");
  auto* tweener = item->AddComponent<InteractableTweener>();
  w.Seconds(0.5f);
  // Half a second makes 90°, a rate of 180° per second; the tolerance of 3° equals one frame's
  // turn at 60 frames per second.
  EXPECT_NEAR(item->transform().eulerAngles().y, 90, 3);
  EXPECT_GT(item->transform().position().y, 0.3f);
  tweener->SetEnabled(false);
  Vector3 where = item->transform().position();
  w.Seconds(1);
  EXPECT_EQ(item->transform().position(), where);
  // The bob needs 1 s of play to reach its top at y = 1, and gets it as 0.5 s before the pause and
  // 0.5 s after. A tween that restarted here would be only half a second in, and one that ran on
  // while disabled would be past the top.
  tweener->SetEnabled(true);
  w.Seconds(0.5f);
  EXPECT_NEAR(item->transform().position().y, 1, 0.05f) << "top of the bob after 1 s of play";
  w.Seconds(2.5f);  // loops on for ever
  EXPECT_TRUE(tweener->rotateTween().IsPlaying());
  EXPECT_TRUE(tweener->moveTween().IsPlaying());
}

TEST(FrameRateUnlockerTest, AsksForItsFrameRateAtCreation) {
  KitWorld w;
  w.Object("Unlocker")->AddComponent<FrameRateUnlocker>();
  EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
}

TEST(EditorOnlyDebuggerTest, LogsInALoggingBuild) {
  KitWorld w;
  STACKYARD_EDITOR_LOG("hello from the kit");
  EXPECT_TRUE(w.log.Contains("hello from the kit"));
}

}  // namespace
}  // namespace Stackyard::Helpers
