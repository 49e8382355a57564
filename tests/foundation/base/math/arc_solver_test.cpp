#include "foundation/base/math/arc_solver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kavel::Base {
namespace {

using engine::Vector3;

TEST(ArcSolver, QuadricRoots) {
  double s0, s1;
  EXPECT_EQ(ArcSolver::SolveQuadric(1, -3, 2, s0, s1), 2);
  EXPECT_EQ(s0, 2);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(ArcSolver::SolveQuadric(1, 2, 1, s0, s1), 1);
  EXPECT_EQ(s0, -1);
  EXPECT_TRUE(std::isnan(s1));
  EXPECT_EQ(ArcSolver::SolveQuadric(1, 0, 1, s0, s1), 0);
  EXPECT_TRUE(std::isnan(s0));
  EXPECT_TRUE(ArcSolver::IsZero(9e-10));
  EXPECT_FALSE(ArcSolver::IsZero(1e-9));
}

TEST(ArcSolver, CubicAndQuarticRoots) {
  double r[4];
  // (x - 1)(x - 2)(x - 3)
  ASSERT_EQ(ArcSolver::SolveCubic(1, -6, 11, -6, r[0], r[1], r[2]), 3);
  std::sort(r, r + 3);
  EXPECT_NEAR(r[0], 1, 1e-9);
  EXPECT_NEAR(r[1], 2, 1e-9);
  EXPECT_NEAR(r[2], 3, 1e-9);
  // x³ - 8: one real root
  ASSERT_EQ(ArcSolver::SolveCubic(1, 0, 0, -8, r[0], r[1], r[2]), 1);
  EXPECT_NEAR(r[0], 2, 1e-9);
  EXPECT_TRUE(std::isnan(r[1]));
  // (x - 1)(x + 1)(x - 2)(x + 3), scaled by 2
  ASSERT_EQ(ArcSolver::SolveQuartic(2, 2 * 1, 2 * -7, 2 * -1, 2 * 6, r[0], r[1], r[2], r[3]), 4);
  std::sort(r, r + 4);
  EXPECT_NEAR(r[0], -3, 1e-9);
  EXPECT_NEAR(r[1], -1, 1e-9);
  EXPECT_NEAR(r[2], 1, 1e-9);
  EXPECT_NEAR(r[3], 2, 1e-9);
  // x⁴ + 1: none
  EXPECT_EQ(ArcSolver::SolveQuartic(1, 0, 0, 0, 1, r[0], r[1], r[2], r[3]), 0);
}

TEST(ArcSolver, LateralArcToAFixedTarget) {
  Vector3 v;
  float g;
  ASSERT_TRUE(ArcSolver::solve_ballistic_arc_lateral({0, 0, 0}, 6.2f, {6.2f, 0, 0}, 1.4f, v, g));
  EXPECT_FLOAT_EQ(g, 11.2f);
  EXPECT_FLOAT_EQ(v.x, 6.2f);
  EXPECT_FLOAT_EQ(v.y, 5.6f);
  EXPECT_EQ(v.z, 0);
  // Straight above: no horizontal distance to fly.
  EXPECT_FALSE(ArcSolver::solve_ballistic_arc_lateral({1, 0, 1}, 6.2f, {1, 5, 1}, 7, v, g));
  EXPECT_TRUE(std::isnan(g));
  EXPECT_EQ(v, Vector3::Zero());
}

TEST(ArcSolver, LateralArcToAMovingTargetLandsWhereTheTargetWillBe) {
  Vector3 v, impact;
  float g;
  ASSERT_TRUE(
      ArcSolver::solve_ballistic_arc_lateral({0, 0, 0}, 5, {4, 1, 0}, {0, 0, 3}, 2, v, g, impact));
  // |(4, 3t)| = 5t → t = 1; impact (4, 1, 3); peak 1 + 2 = 3.
  EXPECT_NEAR(impact.x, 4, 1e-5f);
  EXPECT_NEAR(impact.z, 3, 1e-5f);
  EXPECT_NEAR(g, -4 * (0 - 6 + 1), 1e-4f);
  EXPECT_NEAR(v.y, -(0 - 12 + 1), 1e-4f);
  EXPECT_NEAR(v.x, 4, 1e-4f);
  EXPECT_NEAR(v.z, 3, 1e-4f);
  // A target that outruns the projectile is never reached.
  EXPECT_FALSE(
      ArcSolver::solve_ballistic_arc_lateral({0, 0, 0}, 1, {4, 0, 0}, {5, 0, 0}, 2, v, g, impact));
}

TEST(ArcSolver, FixedSpeedArcs) {
  Vector3 low, high;
  // Speed 10, g 10, 5 units away on level ground: sin 2θ = 0.5 → 15° and 75°.
  ASSERT_EQ(ArcSolver::solve_ballistic_arc({0, 0, 0}, 10, {5, 0, 0}, 10, low, high), 2);
  EXPECT_NEAR(std::atan2(low.y, low.x) * 180 / 3.14159265f, 15, 1e-3f);
  EXPECT_NEAR(std::atan2(high.y, high.x) * 180 / 3.14159265f, 75, 1e-3f);
  EXPECT_NEAR(low.Magnitude(), 10, 1e-4f);
  // Beyond the maximum range of 10.
  EXPECT_EQ(ArcSolver::solve_ballistic_arc({0, 0, 0}, 10, {11, 0, 0}, 10, low, high), 0);
  EXPECT_EQ(low, Vector3::Zero());
  // Exactly at maximum range: one 45° solution.
  EXPECT_EQ(ArcSolver::solve_ballistic_arc({0, 0, 0}, 10, {10, 0, 0}, 10, low, high), 1);
  // Range of a 45° launch from the ground: s² / g.
  EXPECT_NEAR(ArcSolver::ballistic_range(10, 10, 0), 10, 1e-4f);
  EXPECT_GT(ArcSolver::ballistic_range(10, 10, 5), 10);
}

TEST(ArcSolver, MovingTargetArcHitsTheTarget) {
  Vector3 s0, s1;
  Vector3 start{0, 0, 0}, target{10, 0, 0}, velocity{0, 0, 2};
  int n = ArcSolver::solve_ballistic_arc(start, 15, target, velocity, 9.81f, s0, s1);
  ASSERT_GE(n, 1);
  EXPECT_NEAR(s0.Magnitude(), 15, 1e-3f);
  // Fly it: at the time the horizontal distance is covered, the target is there too.
  float t = 10 / s0.x;
  Vector3 at = start + s0 * t + Vector3{0, -0.5f * 9.81f * t * t, 0};
  Vector3 goal = target + velocity * t;
  EXPECT_NEAR((at - goal).Magnitude(), 0, 1e-2f);
}

}  // namespace
}  // namespace Kavel::Base
