/*
 * Checks the scalar math helpers: angle wrapping, rounding, interpolation, repetition, tolerant
 * comparison and damped motion. Most tests run a table of inputs against exact or nearly exact
 * results. The SmoothDamp tests instead simulate whole motions through DampFor, which feeds
 * position and velocity from one frame into the next, and then check properties of the path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/math_util.h"

namespace engine::math {
namespace {

TEST(MathUtil, DeltaAngleIsTheShortestSignedTurn) {
  struct Case {
    float a, b, expected;
  };
  // From 350 to 10 the raw difference is -340, and adding a full turn gives 20. An exact half turn
  // comes out as +180 in both directions, so results lie above -180 and up to 180.
  for (Case c : std::vector<Case>{{0, 90, 90},
                                  {90, 0, -90},
                                  {350, 10, 20},
                                  {10, 350, -20},
                                  {170, -170, 20},
                                  {0, 180, 180},
                                  {0, -180, 180},
                                  {0, 540, 180},
                                  {-720, 30, 30},
                                  {45, 45 + 3600, 0}}) {
    EXPECT_FLOAT_EQ(DeltaAngle(c.a, c.b), c.expected) << c.a << " -> " << c.b;
  }
}

TEST(MathUtil, AngleHelpersTurnTheShortWay) {
  // The result is not wrapped back below 360: half of the 20 degree turn added to 350 is 360.
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 2.0f), 370);  // t clamped
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 5), 355);
  // Lands on the target as given, not on its wrapped twin 370.
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 30), 10);
}

TEST(MathUtil, RoundingSendsHalvesToEven) {
  struct Case {
    float in, expected;
  };
  // Includes the floats right next to a half, where adding 0.5 before flooring can itself round
  // up. At 4194304 floats are 0.5 apart, so halves still exist there; from 16777216 on, every
  // float is whole.
  for (Case c : std::vector<Case>{{2.5f, 2},
                                  {3.5f, 4},
                                  {-2.5f, -2},
                                  {-3.5f, -4},
                                  {0.5f, 0},
                                  {1.5f, 2},
                                  {-0.5f, 0},
                                  {2.4999998f, 2},
                                  {2.5000002f, 3},
                                  {-0.49999997f, 0},
                                  {-0.6f, -1},
                                  {4194304.5f, 4194304},
                                  {4194305.5f, 4194306},
                                  {16777216.0f, 16777216}}) {
    EXPECT_EQ(RoundToEven(c.in), c.expected) << c.in;
    EXPECT_EQ(RoundToInt(c.in), static_cast<int>(c.expected)) << c.in;
  }
  EXPECT_EQ(FloorToInt(-1.5f), -2);
  EXPECT_EQ(CeilToInt(-1.5f), -1);
  EXPECT_EQ(FloorToInt(2.0f), 2);
}

TEST(MathUtil, InterpolationClampsWhereDocumented) {
  EXPECT_FLOAT_EQ(Lerp(2, 4, 1.5f), 4);
  EXPECT_FLOAT_EQ(Lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(LerpUnclamped(2, 4, 1.5f), 5);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 10), 1);
  // A descending range works too: (3.5 - 4) / (2 - 4) = 0.25.
  EXPECT_FLOAT_EQ(InverseLerp(4, 2, 3.5f), 0.25f);
  // An empty range gives 0 instead of dividing by zero.
  EXPECT_FLOAT_EQ(InverseLerp(3, 3, 3), 0);
  EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.5f), 5);
  // 3t² - 2t³ at 0.25 is 0.1875 - 0.03125 = 0.15625, times the range of 10.
  EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.25f), 1.5625f);
  EXPECT_FLOAT_EQ(SmoothStep(0, 10, 3), 10);
  EXPECT_FLOAT_EQ(MoveTowards(0, 1, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(MoveTowards(0, -1, 5), -1);
  // A negative step moves away from the target.
  EXPECT_FLOAT_EQ(MoveTowards(0, 1, -0.5f), -0.5f);
}

TEST(MathUtil, RepeatAndPingPong) {
  struct Case {
    float t, repeat, pingPong;
  };
  // length 3
  for (Case c : std::vector<Case>{
           {0, 0, 0}, {1, 1, 1}, {3, 0, 3}, {4, 1, 2}, {6, 0, 0}, {-1, 2, 1}, {7.5f, 1.5f, 1.5f}}) {
    // Repeat has a period of 3 and PingPong one of 6: 4 comes back as 6 - 4 = 2, and -1 acts like
    // 5, giving 1. Negative input still lands in the range.
    EXPECT_FLOAT_EQ(Repeat(c.t, 3), c.repeat) << c.t;
    EXPECT_FLOAT_EQ(PingPong(c.t, 3), c.pingPong) << c.t;
  }
}

TEST(MathUtil, ApproximatelyScalesWithMagnitudeAndHasAFloor) {
  // The tolerance grows with the values: a gap of 0.5 passes at a million but 2 does not. Near
  // zero a fixed floor takes over, or nothing but an exact zero would match zero.
  EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Approximately(1.0f, 1.00001f));
  EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Approximately(1e6f, 1e6f + 2.0f));
  EXPECT_TRUE(Approximately(0.0f, 5e-7f));
  EXPECT_FALSE(Approximately(0.0f, 1e-5f));
  // Zero counts as positive, so the result is never 0 here.
  EXPECT_EQ(Sign(0.0f), 1.0f);
  EXPECT_EQ(Sign(-0.1f), -1.0f);
}

// Runs SmoothDamp over `seconds` at the given frame rate; returns the final position.
float DampFor(float seconds, int fps, float from, float to, float smoothTime, float& velocity,
              float maxSpeed = FLOAT_MAX, std::vector<float>* path = nullptr) {
  float x = from;
  // Rounded rather than truncated, since a product just below a whole number would lose a frame.
  int frames = static_cast<int>(std::lround(seconds * static_cast<float>(fps)));
  for (int i = 0; i < frames; ++i) {
    // Position and velocity together are the state of the motion, so both must carry over to the
    // next frame.
    x = SmoothDamp(x, to, velocity, smoothTime, maxSpeed, 1.0f / static_cast<float>(fps));
    if (path) path->push_back(x);
  }
  return x;
}

TEST(SmoothDamp, ConvergesWithoutOvershootAndIsFrameRateIndependent) {
  float v60 = 0, v120 = 0, v30 = 0;
  float at60 = DampFor(0.5f, 60, 10, 0, 0.3f, v60);
  float at120 = DampFor(0.5f, 120, 10, 0, 0.3f, v120);
  float at30 = DampFor(0.5f, 30, 10, 0, 0.3f, v30);
  // Without this the comparisons below could pass merely because every run had already arrived.
  EXPECT_GT(at60, 0.5f);  // still on its way after half a second
  EXPECT_NEAR(at60, at120, 1e-3f);
  EXPECT_NEAR(at60, at30, 1e-3f);
  EXPECT_NEAR(v60, v120, 1e-2f);

  std::vector<float> path;
  float v = 0;
  float end = DampFor(3, 60, 10, 0, 0.3f, v, FLOAT_MAX, &path);
  EXPECT_NEAR(end, 0, 1e-3f);
  // Each position is compared with the one before it: the path may never rise again nor cross the
  // target at 0.
  for (std::size_t i = 1; i < path.size(); ++i) {
    ASSERT_GE(path[i], 0.0f);
    ASSERT_LE(path[i], path[i - 1]);
  }
}

TEST(SmoothDamp, MaxSpeedLimitsTheStep) {
  std::vector<float> path;
  float v = 0;
  DampFor(2, 60, 0, 100, 0.1f, v, 5, &path);
  float previous = 0;
  for (float x : path) {
    // One frame at the cap covers 5 / 60 units; the factor leaves 0.1% for float rounding.
    ASSERT_LE(x - previous, 5.0f / 60.0f * 1.001f);
    previous = x;
  }
  // Close to, but not above, 2 s at the 5 units/s cap.
  EXPECT_GT(path.back(), 8.5f);
  EXPECT_LE(path.back(), 10.0f);
}

TEST(SmoothDamp, StopsOnTheTargetInsteadOfPassingIt) {
  std::vector<float> path;
  float v = 50;  // flung toward the target far faster than the spring would settle
  DampFor(1, 60, 0, 1, 1, v, FLOAT_MAX, &path);
  for (float x : path) ASSERT_LE(x, 1.0f);
  EXPECT_FLOAT_EQ(path.back(), 1);
  // The leftover speed must be dropped on arrival, or the next frame would carry the value past
  // the target.
  EXPECT_FLOAT_EQ(v, 0);

  float still = 3;
  // A zero time step must leave position and velocity alone; dividing by it would turn the
  // velocity into NaN or infinity.
  EXPECT_FLOAT_EQ(SmoothDamp(2, 5, still, 0.3f, FLOAT_MAX, 0), 2);
  EXPECT_FLOAT_EQ(still, 3);
}

}  // namespace
}  // namespace engine::math
