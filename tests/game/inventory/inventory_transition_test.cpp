// Transitions into the stack: the seek that follows a moving slot and the ballistic arc.
#include <gtest/gtest.h>

#include <cmath>

#include "game/inventory/inventory_transition.h"
#include "tests/game/structures_fixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using structures_test::BrickWorld;

constexpr float DT = 1.0f / 60.0f;

TEST(InventoryTransitionTest, SeekStartsInTheFirstUpdateAndMovesAtFixedSpeedFromTheSecond) {
  BrickWorld b;
  auto* carrier = b.w.Object("Carrier", b.level);
  Brick* brick = b.MakeBrick(carrier, {0, 0, 0}, b.cubeMesh, b.red);
  brick->PickedUp();  // kinematic from here on, as when a pickup sends it
  auto* stack = b.w.Object("Stack", b.level);
  stack->transform().SetPosition({10, 0, 0});
  b.w.Frame();

  InventoryTransitionSeek seek(*brick, stack->transform(), {0, 0, 0}, Quaternion::Identity(), 0);
  EXPECT_EQ(brick->sceneObject().parent(), b.level);
  brick->sceneObject().SetParent(carrier, true);  // picked up again by something that moves it
  b.w.Frame();
  seek.Update();
  EXPECT_EQ(brick->sceneObject().parent(), b.level);  // the start re-parents and does not move
  EXPECT_EQ(brick->transform().position(), Vector3(0, 0, 0));
  b.w.Frame();
  seek.Update();
  EXPECT_NEAR(brick->transform().position().x, 20.5f * DT, 1e-5f);
  EXPECT_NEAR(brick->transform().position().y, 0, 1e-6f);
  EXPECT_FALSE(seek.IsComplete());
}

TEST(InventoryTransitionTest, SeekWaitsItsDelay) {
  BrickWorld b;
  Brick* brick = b.MakeBrick(b.level, {0, 0, 0}, b.cubeMesh, b.red);
  brick->PickedUp();  // kinematic from here on, as when a pickup sends it
  auto* stack = b.w.Object("Stack", b.level);
  stack->transform().SetPosition({5, 0, 0});
  InventoryTransitionSeek seek(*brick, stack->transform(), {}, Quaternion::Identity(), 0.5f);
  for (int i = 0; i < 20; ++i) {
    b.w.Frame();
    seek.Update();
  }
  EXPECT_EQ(brick->transform().position(), Vector3(0, 0, 0));
  for (int i = 0; i < 20; ++i) {
    b.w.Frame();
    seek.Update();
  }
  EXPECT_GT(brick->transform().position().x, 0);
}

TEST(InventoryTransitionTest, SeekFollowsAMovingSlotTurningAtMostFullCirclePerSecond) {
  BrickWorld b;
  Brick* brick = b.MakeBrick(b.level, {0, 0, 0}, b.cubeMesh, b.red);
  brick->PickedUp();  // kinematic from here on, as when a pickup sends it
  auto* player = b.w.Object("Player", b.level);
  player->transform().SetPositionAndRotation({4, 0, 0}, Quaternion::Euler(0, 170, 0));
  const Vector3 slotLocal{0, 1.5f, 0};
  InventoryTransitionSeek seek(*brick, player->transform(), slotLocal, Quaternion::Identity(), 0);
  int frames = 0;
  Quaternion last = brick->transform().rotation();
  while (!seek.IsComplete() && frames < 600) {
    b.w.Frame();
    player->transform().Translate({0, 0, 3 * DT}, engine::Space::World);  // walking away at 3 u/s
    seek.Update();
    Quaternion now = brick->transform().rotation();
    EXPECT_LE(Quaternion::Angle(last, now), 360 * DT + 0.01f);
    last = now;
    ++frames;
  }
  ASSERT_TRUE(seek.IsComplete());
  EXPECT_LT(Vector3::Distance(brick->transform().position(),
                              player->transform().TransformPoint(slotLocal)),
            0.05f);
}

TEST(InventoryTransitionTest, ArcFliesThreeUnitsInThreeOverSixPointTwoSeconds) {
  BrickWorld b;
  Brick* brick = b.MakeBrick(nullptr, {0, 1, 0}, b.cubeMesh, b.red);
  brick->PickedUp();  // kinematic from here on, as when a pickup sends it
  brick->sceneObject().SetParent(b.level, true);
  const Vector3 end{3, 1, 0};
  InventoryTransitionArc arc(*brick, end, 0);
  b.w.Frame();
  arc.Update();  // the throw is solved, nothing moves yet
  EXPECT_EQ(brick->transform().position(), Vector3(0, 1, 0));
  const float T = 3 / 6.2f;
  EXPECT_NEAR(arc.Velocity().x, 6.2f, 1e-4f);
  float highest = 0, highestAt = 0, t = 0;
  while (!arc.IsComplete() && t < 2) {
    b.w.Frame();
    arc.Update();
    t += DT;
    float y = brick->transform().position().y;
    if (y > highest) highest = y, highestAt = t;
  }
  ASSERT_TRUE(arc.IsComplete());
  EXPECT_NEAR(t, T, 2 * DT);
  EXPECT_NEAR(highestAt, T / 2, 2 * DT);
  // Velocity is stepped before position, which shaves about g·dt·T/4 off the peak.
  EXPECT_NEAR(highest, 2.4f, 0.12f);
  EXPECT_NEAR(brick->transform().position().x, 3, 0.2f);
}

TEST(InventoryTransitionTest, ArcStraightUpCannotBeThrownAndLeavesTheItemWhereItIs) {
  BrickWorld b;
  Brick* brick = b.MakeBrick(b.level, {1, 0, 1}, b.cubeMesh, b.red);
  brick->PickedUp();  // kinematic from here on, as when a pickup sends it
  InventoryTransitionArc arc(*brick, {1, 3, 1}, 0);
  for (int i = 0; i < 30; ++i) {
    b.w.Frame();
    arc.Update();
  }
  EXPECT_TRUE(b.w.log.Contains("Buuuuuh"));
  EXPECT_FALSE(arc.IsComplete());
  EXPECT_EQ(brick->transform().position(), Vector3(1, 0, 1));
}

}  // namespace
