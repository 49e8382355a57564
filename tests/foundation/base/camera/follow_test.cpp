// The position trail: lengths, points back along the path, the wrap of the ring and resets.
#include "foundation/base/camera/follow.h"

#include <gtest/gtest.h>

#include "tests/testing/test_world.h"

namespace Kavel::Base {
namespace {

using engine::Vector3;
using engine::testing::TestWorld;

class FollowTest : public ::testing::Test {
 protected:
  TestWorld w;
  Follow* trail = w.Object("Trail")->AddComponent<Follow>();
};

TEST_F(FollowTest, PointsBackAlongAThreePointPath) {
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{3, 0, 0}}) trail->AddPosition(p);
  EXPECT_EQ(trail->GetLength(), 3);
  struct Case {
    float distance;
    Vector3 expected;
  };
  const Case cases[] = {
      {1, {2, 0, 0}},        // inside the last segment
      {2.5f, {0.5f, 0, 0}},  // inside the first segment
      {2, {1, 0, 0}},        // exactly on a recorded point
      {10, {0, 0, 0}},       // beyond the history: the oldest point
      {0, {3, 0, 0}},        // the newest point
      {-4, {3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(trail->GetPositionFromEnd(c.distance), c.expected);
  }
}

TEST_F(FollowTest, WrappedRingDropsTheOldestAndKeepsMeasuringAcrossTheWrap) {
  for (int i = 0; i < 1000; ++i) trail->AddPosition({static_cast<float>(i), 0, 0});
  EXPECT_FALSE(trail->filled());
  EXPECT_EQ(trail->index(), 999);
  trail->AddPosition({1000, 0, 0});
  EXPECT_TRUE(trail->filled());
  EXPECT_EQ(trail->index(), 0);
  EXPECT_EQ(trail->ringPoints()[1].Position, (Vector3{1, 0, 0}));  // the oldest: the second added
  EXPECT_EQ(trail->GetLength(), 1000);                             // grows on across the wrap
  EXPECT_EQ(trail->GetPositionFromEnd(5000), (Vector3{1, 0, 0}));
  EXPECT_EQ(trail->GetPositionFromEnd(999), (Vector3{1, 0, 0}));
  EXPECT_EQ(trail->GetPositionFromEnd(998.5f), (Vector3{1.5f, 0, 0}));
  EXPECT_EQ(trail->GetPositionFromEnd(0.5f),
            (Vector3{999.5f, 0, 0}));  // between the last slot and slot 0
}

TEST_F(FollowTest, ResetForgetsThePointsThoughTheirSlotsStillHoldThem) {
  for (int i = 0; i < 1001; ++i) trail->AddPosition({static_cast<float>(i), 0, 0});
  trail->Reset();
  EXPECT_FALSE(trail->filled());
  EXPECT_EQ(trail->GetLength(), 0);
  trail->AddPosition({5, 0, 0});
  EXPECT_EQ(trail->GetLength(), 0);  // the first point starts the path afresh
  trail->AddPosition({5, 0, 4});
  EXPECT_EQ(trail->GetLength(), 4);
  EXPECT_EQ(trail->GetPositionFromEnd(100), (Vector3{5, 0, 0}));
  EXPECT_EQ(trail->GetPositionFromEnd(1), (Vector3{5, 0, 3}));
}

TEST_F(FollowTest, SmallerCapacityWrapsSoonerAndOutOfRangeCapacitiesAreClamped) {
  trail->SetCapacity(3);
  for (float x : {0.0f, 1.0f, 2.0f, 3.0f}) trail->AddPosition({x, 0, 0});
  EXPECT_TRUE(trail->filled());
  EXPECT_EQ(trail->GetPositionFromEnd(10), (Vector3{1, 0, 0}));
  EXPECT_TRUE(w.log.entries().empty());

  trail->SetCapacity(0);
  EXPECT_EQ(trail->Capacity(), 1);
  trail->SetCapacity(5000);
  EXPECT_EQ(trail->Capacity(), 1000);
  EXPECT_EQ(w.log.Errors().size(), 2u);
}

TEST_F(FollowTest, AskingAnEmptyTrailLogsAndGivesTheOrigin) {
  EXPECT_EQ(trail->GetLength(), 0);
  EXPECT_EQ(trail->GetPositionFromEnd(1), Vector3{});
  EXPECT_EQ(w.log.Errors(),
            std::vector<std::string>{"Follow on \"Trail\": GetPositionFromEnd needs a recorded "
                                     "point; call AddPosition first"});
}

}  // namespace
}  // namespace Kavel::Base
