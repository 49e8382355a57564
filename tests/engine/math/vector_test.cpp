/*
 * Checks the vector types, mainly Vector3, with spot checks of the Vector2 and Vector4
 * counterparts. Simple results are compared exactly, while those that go through roots or
 * trigonometry get a tolerance. Much of the weight lies on input without a direction, such as
 * zero, tiny or opposite vectors, where a plain formula would divide by zero. The motion tests
 * check that a step stops at its target and that damping hardly depends on the frame rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math_test_util.h"

namespace engine {
namespace {

using math::PI;

TEST(Vector3, AxesFollowTheWorldConvention) {
  EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
  EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
  EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Right()), Vector3::Back());
  EXPECT_EQ(-Vector3::Left(), Vector3::Right());
  EXPECT_EQ(-Vector3::Down(), Vector3::Up());
}

TEST(Vector3, ArithmeticIndexingAndConversions) {
  Vector3 a{1, 2, 3};
  Vector3 b{4, -5, 6};
  EXPECT_EQ(a + b, (Vector3{5, -3, 9}));
  EXPECT_EQ(a - b, (Vector3{-3, 7, -3}));
  EXPECT_EQ(2.0f * a, a * 2.0f);
  EXPECT_EQ(a / 2.0f, (Vector3{0.5f, 1, 1.5f}));
  EXPECT_EQ(Vector3::Scale(a, b), (Vector3{4, -10, 18}));
  EXPECT_EQ(Vector3::Min(a, b), (Vector3{1, -5, 3}));
  EXPECT_EQ(Vector3::Max(a, b), (Vector3{4, 2, 6}));
  EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 12);
  a[2] = 7;
  // The write through the index must reach the component: 1 + 2 + 7 = 10.
  EXPECT_EQ(a[0] + a[1] + a[2], 10);
  EXPECT_EQ(Vector3::FromXY({1, 2}, 3), (Vector3{1, 2, 3}));
  EXPECT_EQ((Vector3{1, 2, 3}).XY(), (Vector2{1, 2}));
  EXPECT_EQ(Vector4::FromXYZ({1, 2, 3}, 1).XYZ(), (Vector3{1, 2, 3}));
  // Fails at compile time if the cross product, the axes or the comparison stop being usable in
  // constant expressions.
  static_assert(Vector3::Cross(Vector3::Right(), Vector3::Up()) == Vector3::Forward());
}

TEST(Vector3, NormalizedIsUnitOrZeroForTinyVectors) {
  EXPECT_APPROX((Vector3{3, 0, 4}).Normalized(), (Vector3{0.6f, 0, 0.8f}));
  // Below a small length the direction is mostly rounding noise, so the result is zero instead of
  // a unit vector.
  EXPECT_EQ((Vector3{1e-6f, 0, 0}).Normalized(), Vector3::Zero());
  Vector3 v{0, -2, 0};
  v.Normalize();
  EXPECT_EQ(v, Vector3::Down());
  EXPECT_EQ((Vector2{0, 1e-6f}).Normalized(), Vector2::Zero());
  EXPECT_FLOAT_EQ((Vector4{1, 1, 1, 1}).Normalized().Magnitude(), 1);
}

TEST(Vector3, AngleIsPreciseAndZeroForDegenerateInput) {
  struct Case {
    Vector3 from, to;
    float degrees;
  };
  // A vector too short to have a direction gives 0, even where its exact angle would be 90.
  for (Case c : std::vector<Case>{{{1, 0, 0}, {0, 1, 0}, 90},
                                  {{1, 0, 0}, {-2, 0, 0}, 180},
                                  {{1, 0, 0}, {5, 0, 0}, 0},
                                  {{1, 1, 0}, {1, 0, 0}, 45},
                                  {{0, 0, 0}, {1, 0, 0}, 0},
                                  {{1, 0, 0}, {0, 1e-9f, 0}, 0},
                                  // acos(dot) rounds this to 0; the angle must not vanish.
                                  {{1, 0, 0}, {1, 1e-4f, 0}, 1e-4f * 180 / PI}}) {
    // The tolerance is absolute below one degree and relative above it. The smallest expected
    // angle is about 0.0057 degrees, far above the 0.0001 allowed, so a result of 0 would fail.
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.degrees, 1e-4f * std::fmax(1.0f, c.degrees))
        << ::testing::PrintToString(c.from) << " " << ::testing::PrintToString(c.to);
  }
  // The sign tells whether the cross product of the two points along the axis: Forward x Right is
  // Up, hence +90.
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90);
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Right(), Vector3::Forward(), Vector3::Up()), -90);
  // In 2D, counterclockwise is positive.
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90);
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Up(), Vector2::Right()), -90);
  EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::Up(), Vector2::Right()), 90);
}

TEST(Vector3, ProjectionsAndReflection) {
  Vector3 v{3, 4, 5};
  // The target has length 2 on purpose. The dot product is 8, and 8 / 4 * 2 = 4; without dividing
  // by the squared length the result would be 16.
  EXPECT_APPROX(Vector3::Project(v, {0, 2, 0}), (Vector3{0, 4, 0}));
  EXPECT_APPROX(Vector3::ProjectOnPlane(v, {0, 2, 0}), (Vector3{3, 0, 5}));
  EXPECT_EQ(Vector3::Project(v, Vector3::Zero()), Vector3::Zero());
  EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::Up()), (Vector3{1, 1, 0}));
  EXPECT_EQ(Vector2::Reflect({1, -1}, Vector2::Up()), (Vector2{1, 1}));
}

TEST(Vector3, MoveTowardsAndClampMagnitudeNeverOvershoot) {
  EXPECT_APPROX(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), (Vector3{3, 0, 0}));
  // The remaining distance is below the step, so the target is returned exactly and not
  // recomputed.
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {1, 1, 0}, 5), (Vector3{1, 1, 0}));
  // Start and target coincide, so dividing by the distance would give NaN.
  EXPECT_EQ(Vector3::MoveTowards({2, 2, 2}, {2, 2, 2}, 0), (Vector3{2, 2, 2}));
  EXPECT_APPROX(Vector3::ClampMagnitude({0, 6, 8}, 5), (Vector3{0, 3, 4}));
  EXPECT_EQ(Vector3::ClampMagnitude({0, 1, 1}, 5), (Vector3{0, 1, 1}));
  EXPECT_APPROX(Vector2::MoveTowards({0, 0}, {0, 10}, 4), (Vector2{0, 4}));
}

TEST(Vector3, SlerpTurnsDirectionAndBlendsLength) {
  Vector3 a = Vector3::Right();
  Vector3 b = Vector3::Forward() * 3.0f;
  EXPECT_APPROX(Vector3::Slerp(a, b, 0), a);
  EXPECT_APPROX(Vector3::Slerp(a, b, 1), b);
  EXPECT_APPROX(Vector3::Slerp(a, b, 5), b);  // clamped
  float h = std::sqrt(0.5f) * 2.0f;           // length 2 at 45°
  EXPECT_APPROX(Vector3::Slerp(a, b, 0.5f), (Vector3{h, 0, h}));
  // At t = 2 the turn doubles to 180 degrees and the length runs on to 1 + 2 * 2 = 5.
  EXPECT_APPROX(Vector3::SlerpUnclamped(a, b, 2), (Vector3{-5, 0, 0}));

  // Opposite directions: the midpoint is some perpendicular of the blended length.
  Vector3 mid = Vector3::Slerp(Vector3::Up(), Vector3::Down(), 0.5f);
  // Opposite vectors define no plane of rotation, so only the length and the right angle are
  // checked, not a particular direction.
  EXPECT_NEAR(mid.Magnitude(), 1, 1e-5f);
  EXPECT_NEAR(Vector3::Dot(mid, Vector3::Up()), 0, 1e-5f);
}

TEST(Vector3, RotateTowardsLimitsAngleAndLength) {
  Vector3 from = Vector3::Right();
  Vector3 to = Vector3::Forward() * 4.0f;
  // The angle limit is in radians, unlike Angle, which returns degrees. The last argument limits
  // the change in length, here from 1 to 2.
  Vector3 step = Vector3::RotateTowards(from, to, PI / 4, 1);
  EXPECT_NEAR(Vector3::Angle(from, step), 45, 1e-3f);
  EXPECT_NEAR(step.Magnitude(), 2, 1e-5f);
  EXPECT_NEAR(step.y, 0, 1e-6f);  // stays in the plane of the two
  EXPECT_EQ(Vector3::RotateTowards(from, to, 10, 10), to);
  // A negative angle turns away, but no further than the opposite of the target.
  Vector3 away = Vector3::RotateTowards(from, to, -10, 0);
  // Asked to turn 10 radians away, it stops after 90 degrees, opposite the target. A length limit
  // of 0 keeps the length at 1.
  EXPECT_APPROX(away, Vector3::Back());
  // A zero vector has no direction to turn: plain MoveTowards.
  EXPECT_APPROX(Vector3::RotateTowards(Vector3::Zero(), to, 1, 1), (Vector3{0, 0, 1}));
}

TEST(Vector3, SmoothDampReachesTargetAlikeAtAnyFrameRate) {
  auto run = [](int fps) {
    Vector3 x{5, -2, 1};
    Vector3 velocity;
    float dt = 1.0f / static_cast<float>(fps);
    // Half a second at either rate: 30 frames at 60 and 60 frames at 120.
    for (int i = 0; i < fps / 2; ++i) {
      x = Vector3::SmoothDamp(x, {0, 1, 0}, velocity, 0.25f, math::FLOAT_MAX, dt);
    }
    return x;
  };
  Vector3 at60 = run(60);
  EXPECT_APPROX_EPS(at60, run(120), 1e-3f);
  // The value must still be on its way, or the comparison above would hold for any damping that
  // had already settled.
  EXPECT_GT(Vector3::Distance(at60, {0, 1, 0}), 0.1f);
  EXPECT_LT(Vector3::Distance(at60, {0, 1, 0}), 1.0f);

  Vector2 p{0, 0};
  Vector2 velocity;
  // 300 frames are 5 seconds, 25 times the smooth time, which is ample for settling on the target.
  for (int i = 0; i < 300; ++i) p = Vector2::SmoothDamp(p, {3, 4}, velocity, 0.2f, 100, 1.0f / 60);
  EXPECT_APPROX_EPS(p, (Vector2{3, 4}), 1e-4f);
}

}  // namespace
}  // namespace engine
