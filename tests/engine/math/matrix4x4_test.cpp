/*
 * Checks 4x4 matrices from storage layout up to projection and view matrices. A shared list of
 * poses drives the tests that build, invert and decompose transforms, so each of those properties
 * is tried on the same plain, rotated, stretched and mirrored cases. Expected values come from
 * simpler operations, such as quaternion products or separate translate, rotate and scale
 * matrices, or from points worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math_test_util.h"

namespace engine {
namespace {

struct Pose {
  Vector3 t;
  Quaternion r;
  Vector3 s;
};

const std::vector<Pose>& Poses() {
  // Built once and kept for the whole run, so the returned reference stays valid. The mirrored
  // pose is negative on x alone, because the decomposition test expects the sign back on that
  // axis.
  static const std::vector<Pose> poses = {
      {{0, 0, 0}, Quaternion::Identity(), {1, 1, 1}},
      {{1, 2, 3}, Quaternion::Euler(30, 45, 60), {1, 1, 1}},
      {{-4, 0.5f, 9}, Quaternion::Euler(-10, 170, 5), {2, 0.5f, 3}},
      {{0, -1, 0}, Quaternion::AngleAxis(90, Vector3::Forward()), {0.1f, 10, 1}},
      {{3, 3, -3}, Quaternion::Euler(80, -30, 200), {-2, 1, 1.5f}},  // mirrored
  };
  return poses;
}

TEST(Matrix4x4, StorageIsColumnMajor) {
  Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
  // Element (row, column) sits at index column * 4 + row, so the translation column starts at 12.
  EXPECT_EQ(t.m[12], 1);
  EXPECT_EQ(t.m[13], 2);
  EXPECT_EQ(t.m[14], 3);
  EXPECT_EQ(t(0, 3), 1);
  EXPECT_EQ(t.GetColumn(3), (Vector4{1, 2, 3, 1}));
  EXPECT_EQ(t.GetRow(0), (Vector4{1, 0, 0, 1}));
  Matrix4x4 m;
  // Index 5 is on the diagonal, so this also tells a zero matrix from an identity.
  EXPECT_EQ(m.m[5], 0);  // zeroed until written
  m.SetColumn(1, {5, 6, 7, 8});
  EXPECT_EQ(m(2, 1), 7);
  EXPECT_EQ(m.Transpose()(1, 2), 7);
  EXPECT_EQ(m.Transpose().Transpose(), m);
}

TEST(Matrix4x4, TrsScalesThenRotatesThenTranslates) {
  for (const Pose& p : Poses()) {
    Matrix4x4 trs = Matrix4x4::TRS(p.t, p.r, p.s);
    EXPECT_APPROX(trs, Matrix4x4::Translate(p.t) * Matrix4x4::Rotate(p.r) * Matrix4x4::Scale(p.s));
    Vector3 v{0.5f, -2, 1};
    Vector3 expected = p.t + p.r * Vector3::Scale(p.s, v);
    EXPECT_APPROX_EPS(trs.MultiplyPoint3x4(v), expected, 1e-4f);
    EXPECT_APPROX_EPS(trs.MultiplyPoint(v), expected, 1e-4f);
    // Directions ignore the translation, so it is taken out of the expected point.
    EXPECT_APPROX_EPS(trs.MultiplyVector(v), expected - p.t, 1e-4f);
    EXPECT_APPROX_EPS(trs * Vector4::FromXYZ(v, 1), Vector4::FromXYZ(expected, 1), 1e-4f);
    // A rotation has determinant 1, leaving the product of the scales: -2 * 1 * 1.5 = -3 for the
    // mirrored pose.
    EXPECT_NEAR(trs.Determinant(), p.s.x * p.s.y * p.s.z, 1e-4f);
  }
}

TEST(Matrix4x4, InverseUndoesTheMatrix) {
  for (const Pose& p : Poses()) {
    Matrix4x4 trs = Matrix4x4::TRS(p.t, p.r, p.s);
    EXPECT_APPROX_EPS(trs * trs.Inverse(), Matrix4x4::Identity(), 1e-5f);
    EXPECT_APPROX_EPS(trs.Inverse() * trs, Matrix4x4::Identity(), 1e-5f);
  }
  // A general matrix with a projective bottom row and no zero entries.
  Matrix4x4 g{{2, -1, 0.5f, 3, 1, 4, -2, 0.25f, -3, 0.5f, 1, 2, 0.75f, -1.5f, 2.5f, 1}};
  // A determinant near zero would magnify rounding errors and make the tolerances below
  // meaningless.
  ASSERT_GT(std::fabs(g.Determinant()), 1.0f);
  EXPECT_APPROX_EPS(g * g.Inverse(), Matrix4x4::Identity(), 1e-4f);
  EXPECT_NEAR(g.Inverse().Determinant() * g.Determinant(), 1, 1e-4f);
  Matrix4x4 perspective = Matrix4x4::Perspective(60, 1.5f, 0.1f, 100);
  EXPECT_APPROX_EPS(perspective.Inverse() * perspective, Matrix4x4::Identity(), 1e-4f);

  Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
  EXPECT_EQ(flat.Determinant(), 0);
  // A matrix that cannot be inverted gives the zero matrix, not infinities or NaNs, and callers
  // can compare against it.
  EXPECT_EQ(flat.Inverse(), Matrix4x4{});
}

TEST(Matrix4x4, DecomposesTrs) {
  for (const Pose& p : Poses()) {
    Matrix4x4 trs = Matrix4x4::TRS(p.t, p.r, p.s);
    // Compared exactly, because the position is simply the last column.
    EXPECT_EQ(trs.GetPosition(), p.t);
    // The split into rotation and scale is not unique: a mirror could be put on any axis with a
    // different rotation to match. Scales with two negative axes would not come back either, since
    // that pair equals a half turn.
    EXPECT_APPROX_EPS(trs.GetLossyScale(), p.s, 1e-5f);
    EXPECT_APPROX_EPS(trs.GetRotation(), p.r, 1e-5f);
    // Recomposing the parts gives back the same matrix, mirror included.
    EXPECT_APPROX_EPS(Matrix4x4::TRS(trs.GetPosition(), trs.GetRotation(), trs.GetLossyScale()),
                      trs, 1e-4f);
  }
  // A zero-scaled axis still leaves a valid rotation.
  Quaternion r = Quaternion::Euler(0, 30, 0);
  // The flattened axis leaves a column of zeros, so its direction has to come from the other two
  // axes. Both z and y are tried, as either column may be the missing one.
  EXPECT_APPROX(Matrix4x4::TRS({}, r, {1, 1, 0}).GetRotation(), r);
  EXPECT_APPROX(Matrix4x4::TRS({}, r, {1, 0, 1}).GetRotation(), r);
}

TEST(Matrix4x4, ProductComposesRightToLeft) {
  Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
  Matrix4x4 b = Matrix4x4::TRS({0, 0, 5}, Quaternion::Euler(45, 0, 0), {1, 3, 1});
  Vector3 p{1, 2, 3};
  // The right factor acts on the point first, as with quaternion products.
  EXPECT_APPROX_EPS((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-4f);
  EXPECT_APPROX(Matrix4x4::Rotate(Quaternion::Euler(10, 20, 30)).MultiplyVector(p),
                Quaternion::Euler(10, 20, 30) * p);
}

TEST(Matrix4x4, PerspectiveAndOrthoMapToOpenGlClipSpace) {
  Matrix4x4 proj = Matrix4x4::Perspective(90, 2, 1, 10);
  // The camera looks down -z, so the near plane at z = -1 maps to depth -1 and the far plane at
  // -10 to depth 1.
  EXPECT_APPROX(proj.MultiplyPoint({0, 0, -1}), (Vector3{0, 0, -1}));
  EXPECT_APPROX(proj.MultiplyPoint({0, 0, -10}), (Vector3{0, 0, 1}));
  // At 90° the top of the frustum at distance d is at height d; the side at 2d.
  EXPECT_APPROX(proj.MultiplyPoint({0, 5, -5}), (Vector3{0, 1, 0.777778f}));
  // The aspect ratio of 2 makes the half width 10 at distance 5. Depth is not linear: 11/9 - 20 /
  // (9 * 5) = 0.7778, although 5 is not even halfway to the far plane.
  EXPECT_APPROX(proj.MultiplyPoint({-10, 0, -5}), (Vector3{-1, 0, 0.777778f}));
  // w receives the distance in front of the camera, which MultiplyPoint then divides by.
  EXPECT_FLOAT_EQ((proj * Vector4{0, 0, -4, 1}).w, 4);

  Matrix4x4 ortho = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 20);
  EXPECT_APPROX(ortho.MultiplyPoint({-4, -2, -0.5f}), (Vector3{-1, -1, -1}));
  EXPECT_APPROX(ortho.MultiplyPoint({4, 2, -20}), (Vector3{1, 1, 1}));
}

TEST(Matrix4x4, LookAtPutsTheTargetAheadWithWorldRightOnScreenRight) {
  // World forward is +z but view space looks down -z. The z flip is what makes the determinant -1
  // while x and y keep their directions.
  Matrix4x4 view = Matrix4x4::LookAt({0, 0, 0}, {0, 0, 10});
  EXPECT_APPROX(view.MultiplyPoint({0, 0, 10}), (Vector3{0, 0, -10}));
  EXPECT_APPROX(view.MultiplyPoint({1, 2, 10}), (Vector3{1, 2, -10}));
  EXPECT_NEAR(view.Determinant(), -1, 1e-5f);

  Vector3 eye{3, 4, -5};
  Vector3 target{-1, 0, 2};
  // The view is the inverse of the camera's pose followed by the z flip; the order matters, as the
  // flip belongs to view space.
  Matrix4x4 expected =
      Matrix4x4::Scale({1, 1, -1}) *
      Matrix4x4::TRS(eye, Quaternion::LookRotation(target - eye, Vector3::Up()), Vector3::One())
          .Inverse();
  Matrix4x4 lookAt = Matrix4x4::LookAt(eye, target);
  EXPECT_APPROX_EPS(lookAt, expected, 1e-5f);
  Vector3 ahead = lookAt.MultiplyPoint(target);
  EXPECT_NEAR(ahead.x, 0, 1e-5f);
  EXPECT_NEAR(ahead.y, 0, 1e-5f);
  EXPECT_NEAR(ahead.z, -Vector3::Distance(eye, target), 1e-4f);

  // Looking straight down still gives an orthonormal view.
  Matrix4x4 down = Matrix4x4::LookAt({0, 10, 0}, {0, 0, 0});
  // The view direction is parallel to world up here, so their cross product is zero and another up
  // direction is needed.
  EXPECT_APPROX(down.MultiplyPoint({0, 0, 0}), (Vector3{0, 0, -10}));
  EXPECT_NEAR(down.Determinant(), -1, 1e-5f);
}

}  // namespace
}  // namespace engine
