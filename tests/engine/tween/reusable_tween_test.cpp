// Tweens kept for reuse: a paused punch restarted on demand (a counter's pulse) and integer
// value tweens (a price being paid).
#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/tween_engine.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

// Steps the engine by hand to check tweens that are replayed, whole-number tweens and the count of
// live tweens against records. The tween functions are not handed an engine, yet their tweens run
// in the one belonging to the test's world, so that world is made first.
TEST(ReusableTweenTest, APausedPunchWaitsAndEveryRestartPlaysItFromTheRestingScale) {
  testing::TestWorld w;
  TweenEngine& engine = TweenEngine::Of(w.world);
  SceneObject* icon = w.Object("Icon");
  Transform& t = icon->transform();
  Tween pulse = tween::PunchScale(t, {0.7f, 0.7f, 0.7f}, 0.3f, 10, 0).Paused().KeepWhenComplete();
  engine.Advance(0.5f);
  EXPECT_EQ(t.localScale(), (Vector3{1, 1, 1})) << "created paused";
  for (int round = 0; round < 3; ++round) {
    pulse.Restart();
    engine.Advance(0.02f);
    EXPECT_GT(t.localScale().x, 1.05f) << "round " << round;
    if (round == 1) {
      // The icon is swollen at this point; taking the current scale as the new start would make it
      // settle above 1.
      pulse.Restart();  // restarted mid-play, as a second arrival does
      engine.Advance(0.01f);
    }
    // Longer than the 0.3 second punch, so each round ends completed.
    engine.Advance(0.4f);
    EXPECT_TRUE(ApproxEqual(t.localScale(), Vector3{1, 1, 1}, 1e-4f)) << "round " << round;
    EXPECT_TRUE(pulse.IsAlive()) << "kept after completing";
  }
}

TEST(ReusableTweenTest, IntegerTweensPassWholeValuesFromStartToEnd) {
  testing::TestWorld w;
  TweenEngine& engine = TweenEngine::Of(w.world);
  std::vector<int> seen;
  tween::Int(30, 100, 1, [&](int v) { seen.push_back(v); }).WithEase(Ease::Linear);
  for (int i = 0; i < 10; ++i) engine.Advance(0.1f);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  EXPECT_GE(seen.front(), 30);
  // The fifth step reaches half time: 30 + 70 × 0.5 = 65, with 1 allowed for rounding.
  EXPECT_NEAR(seen[4], 65, 1);
}

TEST(ReusableTweenTest, RecordsMadeUpFrontAreNotAlive) {
  testing::TestWorld w;
  TweenEngine& engine = TweenEngine::Of(w.world);
  engine.Reserve(100);
  EXPECT_EQ(engine.AliveCount(), 0u);
  Tween t = tween::After(1, [] {});
  EXPECT_EQ(engine.AliveCount(), 1u);
  EXPECT_EQ(engine.RecordCount(), 101u) << "the tween took a reserved record";
  t.Kill();
  // Far short of the one second wait, so the count drops because of the kill.
  engine.Advance(0.1f);
  EXPECT_EQ(engine.AliveCount(), 0u);
}

}  // namespace
}  // namespace engine
