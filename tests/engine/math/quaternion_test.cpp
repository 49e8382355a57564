/*
 * Checks quaternion rotations: how they are built, combined, converted to and from Euler angles,
 * and interpolated. Most tests judge a quaternion by where it sends a vector or by comparing it
 * with a simple AngleAxis rotation. Since q and -q are the same rotation, ApproxEqual accepts
 * either sign while == does not, and the choice between the two checks matters throughout. Zero
 * vectors, zero quaternions, opposite directions and gimbal lock each have a defined result that
 * is tested too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "math_test_util.h"

namespace engine {
namespace {

// Reproducible unit quaternions spread over the whole rotation group.
std::vector<Quaternion> SampleRotations(int count) {
  std::mt19937 rng(1234);
  std::normal_distribution<float> n(0.0f, 1.0f);
  std::vector<Quaternion> out;
  // Four independent normal values, once normalized, favor no direction. The braces also fix the
  // order of the draws from left to right, which function arguments would not.
  for (int i = 0; i < count; ++i)
    out.push_back(Quaternion::Normalize({n(rng), n(rng), n(rng), n(rng)}));
  return out;
}

TEST(Quaternion, DefaultIsIdentity) {
  Quaternion q;
  EXPECT_EQ(q, Quaternion::Identity());
  EXPECT_EQ(q * (Vector3{1, 2, 3}), (Vector3{1, 2, 3}));
}

TEST(Quaternion, AngleAxisFollowsTheRightHandRule) {
  struct Case {
    float degrees;
    Vector3 axis, in, out;
  };
  // The axis need not be unit length, and a zero axis gives no rotation. A half turn about (1, 1,
  // 0) swaps x and y, which takes Right to Up.
  for (Case c : std::vector<Case>{{90, Vector3::Up(), Vector3::Forward(), Vector3::Right()},
                                  {90, Vector3::Right(), Vector3::Up(), Vector3::Forward()},
                                  {90, Vector3::Forward(), Vector3::Right(), Vector3::Up()},
                                  {-90, Vector3::Up() * 5.0f, Vector3::Forward(), Vector3::Left()},
                                  {180, {1, 1, 0}, Vector3::Right(), Vector3::Up()},
                                  {30, Vector3::Zero(), Vector3::Right(), Vector3::Right()}}) {
    EXPECT_APPROX(Quaternion::AngleAxis(c.degrees, c.axis) * c.in, c.out) << c.degrees;
  }
}

TEST(Quaternion, ProductAppliesTheRightFactorFirst) {
  Quaternion yaw = Quaternion::AngleAxis(90, Vector3::Up());
  Quaternion pitch = Quaternion::AngleAxis(90, Vector3::Right());
  // Pitch takes Up to Forward, then yaw takes Forward to Right.
  EXPECT_APPROX((yaw * pitch) * Vector3::Up(), Vector3::Right());
  // In the other order yaw leaves Up where it is, and pitch then takes it to Forward.
  EXPECT_APPROX((pitch * yaw) * Vector3::Up(), Vector3::Forward());
  for (Quaternion a : SampleRotations(8)) {
    Quaternion b = Quaternion::Euler(10, 20, 30);
    Vector3 v{0.3f, -1, 2};
    EXPECT_APPROX((a * b) * v, a * (b * v));
  }
}

TEST(Quaternion, EulerRollsThenPitchesThenYaws) {
  for (Vector3 e : std::vector<Vector3>{
           {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {30, 45, 60}, {-80, 200, 10}, {89, -170, 359}}) {
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
    Quaternion expected = Quaternion::AngleAxis(e.y, Vector3::Up()) *
                          Quaternion::AngleAxis(e.x, Vector3::Right()) *
                          Quaternion::AngleAxis(e.z, Vector3::Forward());
    EXPECT_APPROX(Quaternion::Euler(e), expected) << ::testing::PrintToString(e);
    EXPECT_APPROX(Quaternion::Euler(e.x, e.y, e.z), Quaternion::Euler(e));
  }
}

TEST(Quaternion, EulerAnglesRoundTripIntoZeroTo360) {
  struct Case {
    Vector3 in, out;
  };
  // Angles come back in [0, 360), so -30 returns as 330 and 720 + 20 as 20. The pitches stay
  // within 90 degrees of level, because a steeper one has an equivalent triple with a smaller
  // pitch and could return as that.
  for (Case c : std::vector<Case>{{{0, 0, 0}, {0, 0, 0}},
                                  {{30, 45, 60}, {30, 45, 60}},
                                  {{-30, -45, -60}, {330, 315, 300}},
                                  {{89, 180, 270}, {89, 180, 270}},
                                  {{-89.5f, 359, 1}, {270.5f, 359, 1}},
                                  {{10, 720 + 20, -360 + 5}, {10, 20, 5}}}) {
    Vector3 got = Quaternion::Euler(c.in).EulerAngles();
    // Looser than elsewhere, because the sine is nearly flat close to a pitch of 90 and a tiny
    // rounding error becomes a visible angle.
    EXPECT_APPROX_EPS(got, c.out, 2e-3f) << ::testing::PrintToString(c.in);
  }
  // Any rotation, gimbal-locked ones included, survives the trip as a rotation.
  std::vector<Quaternion> rotations = SampleRotations(200);
  // At and just short of the lock, where yaw and roll are barely separable.
  for (float pitch : {90.0f, -90.0f, 89.999f, -89.999f, 89.99f}) {
    // At a pitch of 90 only yaw minus roll matters, here 10, and at -90 only their sum, 50. Many
    // angle pairs then describe one rotation.
    rotations.push_back(Quaternion::Euler(pitch, 30, 20));
  }
  for (Quaternion q : rotations) {
    Vector3 e = q.EulerAngles();
    for (float angle : {e.x, e.y, e.z}) {
      ASSERT_GE(angle, 0.0f);
      // The upper end needs its own check: adding 360 to a tiny negative float rounds to exactly
      // 360.
      ASSERT_LT(angle, 360.0f);
    }
    // Compares rotations and not angles, since locked poses may return other angles for the same
    // rotation.
    EXPECT_APPROX_EPS(Quaternion::Euler(e), q, 1e-4f) << ::testing::PrintToString(e);
  }
}

TEST(Quaternion, LookRotationTurnsForwardOntoTheGivenDirection) {
  for (Vector3 dir : std::vector<Vector3>{
           {0, 0, 1}, {1, 0, 0}, {0, 0, -3}, {1, 2, 3}, {-1, -0.5f, 0.2f}, {0, 1, 0}, {0, -2, 0}}) {
    Quaternion q = Quaternion::LookRotation(dir);
    EXPECT_NEAR(q.Magnitude(), 1, 1e-5f);
    EXPECT_APPROX(q * Vector3::Forward(), dir.Normalized()) << ::testing::PrintToString(dir);
    Vector3 up = q * Vector3::Up();
    // Up must be perpendicular to the view direction even for the two vertical cases, where the
    // default up gives no usable side axis.
    EXPECT_NEAR(Vector3::Dot(up, dir.Normalized()), 0, 1e-5f);
    // Up stays on the world-up side unless the direction is vertical.
    if (std::fabs(dir.Normalized().y) < 0.99f) {
      EXPECT_GT(up.y, 0.0f);
    }
  }
  // An up hint already perpendicular to the direction is met exactly.
  EXPECT_APPROX(Quaternion::LookRotation({1, 0, 0}, {0, 0, 1}) * Vector3::Up(), Vector3::Forward());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(Quaternion, FromToRotationHandlesParallelAndOpposite) {
  struct Case {
    Vector3 from, to;
  };
  // Opposite vectors have a zero cross product, so the axis must be found another way. Any
  // perpendicular axis is valid, which is why the test checks just where the vector lands.
  for (Case c : std::vector<Case>{{{1, 0, 0}, {0, 1, 0}},
                                  {{1, 2, 3}, {-3, 0.5f, 2}},
                                  {{0, 2, 0}, {0, 5, 0}},
                                  {{0, 0, 1}, {0, 0, -1}},
                                  {{1, 1, 1}, {-1, -1, -1}}}) {
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_NEAR(q.Magnitude(), 1, 1e-5f);
    EXPECT_APPROX(q * c.from.Normalized(), c.to.Normalized()) << ::testing::PrintToString(c.to);
  }
  // The shortest turn moves nothing perpendicular to both vectors.
  Quaternion q = Quaternion::FromToRotation(Vector3::Right(), Vector3::Up());
  EXPECT_APPROX(q * Vector3::Forward(), Vector3::Forward());
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

TEST(Quaternion, InverseAngleAndAngleAxis) {
  Quaternion q = Quaternion::Euler(20, -50, 75);
  EXPECT_APPROX(q * Quaternion::Inverse(q), Quaternion::Identity());
  Quaternion scaled{q.x * 2, q.y * 2, q.z * 2, q.w * 2};
  // With length 2, the conjugate alone would give a product of (0, 0, 0, 4), so the inverse has to
  // divide by the squared length.
  EXPECT_APPROX(scaled * Quaternion::Inverse(scaled), Quaternion::Identity());

  Quaternion a = Quaternion::AngleAxis(10, Vector3::Up());
  Quaternion b = Quaternion::AngleAxis(100, Vector3::Up());
  EXPECT_NEAR(Quaternion::Angle(a, b), 90, 1e-3f);
  // The negated quaternion is the same rotation, so the angle is 0 and not 360.
  EXPECT_NEAR(Quaternion::Angle(a, {-a.x, -a.y, -a.z, -a.w}), 0, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(a, a), 0, 1e-6f);
  // A hundredth of a degree is lost by acos of the dot product in float.
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::AngleAxis(10.01f, Vector3::Up())), 0.01f, 1e-4f);

  float degrees = 0;
  Vector3 axis;
  // Angles above 180 are kept: 250 does not become 110 about the opposite axis. The axis comes
  // back normalized, (0, 3, 4) / 5.
  Quaternion::AngleAxis(250, {0, 3, 4}).ToAngleAxis(degrees, axis);
  EXPECT_NEAR(degrees, 250, 1e-3f);
  EXPECT_APPROX(axis, (Vector3{0, 0.6f, 0.8f}));
  Quaternion::Identity().ToAngleAxis(degrees, axis);
  EXPECT_EQ(degrees, 0);
  // Without a rotation every axis would do, so a fixed unit axis is returned rather than a zero
  // vector.
  EXPECT_EQ(axis, Vector3::Right());
}

TEST(Quaternion, SlerpAndLerpTakeTheShortArc) {
  Quaternion a = Quaternion::Identity();
  Quaternion b = Quaternion::AngleAxis(90, Vector3::Up());
  Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  EXPECT_APPROX(Quaternion::Slerp(a, b, 0), a);
  EXPECT_APPROX(Quaternion::Slerp(a, b, 1), b);
  EXPECT_APPROX(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()));
  // Blending straight to the negated end would take the long way and reach 135 degrees in the
  // opposite direction at the midpoint. The sign has to be flipped first.
  EXPECT_APPROX(Quaternion::Slerp(a, negB, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()));
  EXPECT_APPROX(Quaternion::Slerp(a, b, 3), b);
  // Unclamped, t = 2 carries the 90 degree turn on to 180.
  EXPECT_APPROX(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::AngleAxis(180, Vector3::Up()));
  EXPECT_APPROX(Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(22.5f, Vector3::Up()));
  // Lerp agrees at the midpoint (by symmetry) but not at a quarter.
  EXPECT_APPROX(Quaternion::Lerp(a, negB, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()));
  // A plain linear blend would have length of about 0.943 here, so the result must be normalized.
  EXPECT_NEAR(Quaternion::Lerp(a, b, 0.25f).Magnitude(), 1, 1e-6f);
  // Nearly equal rotations take the linear branch and still come out unit length.
  Quaternion c = Quaternion::AngleAxis(0.5f, Vector3::Right());
  // The usual slerp weights divide by the sine of the angle between the two, which nears zero for
  // such close rotations.
  EXPECT_APPROX(Quaternion::Slerp(a, c, 0.5f), Quaternion::AngleAxis(0.25f, Vector3::Right()));
}

TEST(Quaternion, RotateTowardsStepsByAtMostTheLimit) {
  Quaternion from = Quaternion::Euler(0, 10, 0);
  Quaternion to = Quaternion::Euler(0, 100, 0);
  Quaternion step = Quaternion::RotateTowards(from, to, 30);
  EXPECT_NEAR(Quaternion::Angle(from, step), 30, 1e-3f);
  EXPECT_APPROX(step, Quaternion::Euler(0, 40, 0));
  // When the limit covers the remaining 90 degrees the target itself comes back, so == can serve
  // as an arrival test.
  EXPECT_EQ(Quaternion::RotateTowards(from, to, 90), to);
  EXPECT_EQ(Quaternion::RotateTowards(from, to, 500), to);
  EXPECT_APPROX(Quaternion::RotateTowards(from, to, 0), from);
}

TEST(Quaternion, ZeroQuaternionDegradesSafely) {
  // What a never-written pose holds; code that applies it must not produce NaNs.
  Quaternion zero{0, 0, 0, 0};
  // The textbook product q * v * conjugate(q) would collapse the vector to zero; here it must come
  // through unchanged.
  EXPECT_EQ(zero * (Vector3{1, 2, 3}), (Vector3{1, 2, 3}));
  EXPECT_EQ(zero.Normalized(), Quaternion::Identity());
  EXPECT_EQ(zero.EulerAngles(), Vector3::Zero());
  // Stays zero, as there is no squared length to divide by.
  EXPECT_EQ(Quaternion::Inverse(zero), (Quaternion{0, 0, 0, 0}));
}

TEST(Quaternion, ApproxEqualCountsTheNegationAsTheSameRotation) {
  Quaternion q = Quaternion::Euler(10, 20, 30);
  EXPECT_TRUE(ApproxEqual(q, {-q.x, -q.y, -q.z, -q.w}));
  // Flipping w alone gives the inverse rotation, not the same one.
  EXPECT_FALSE(ApproxEqual(q, {q.x, q.y, q.z, -q.w}));
  EXPECT_FALSE(q == (Quaternion{-q.x, -q.y, -q.z, -q.w}));
}

}  // namespace
}  // namespace engine
