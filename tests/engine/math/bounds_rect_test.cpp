/*
 * Checks the 3D box Bounds and the 2D rectangle Rect against values worked out by hand. Bounds is
 * built from a centre and a full size but keeps half sizes, while Rect keeps a corner with width
 * and height. They treat their borders differently: a Bounds includes all its faces and counts
 * touching as intersecting, whereas a Rect leaves out its max edges and needs shared area to
 * overlap. Exact comparison is used where the floats come out exact, and approximate comparison
 * where rotation brings rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math_test_util.h"

namespace engine {
namespace {

TEST(Bounds, ConstructedFromCentreAndFullSize) {
  Bounds b({1, 2, 3}, {2, 4, 6});
  EXPECT_EQ(b.extents, (Vector3{1, 2, 3}));
  EXPECT_EQ(b.Size(), (Vector3{2, 4, 6}));
  EXPECT_EQ(b.Min(), (Vector3{0, 0, 0}));
  EXPECT_EQ(b.Max(), (Vector3{2, 4, 6}));
  // The centre is the midpoint and the extents are half the span: on x, (-1 + 3) / 2 = 1 and (3 +
  // 1) / 2 = 2.
  b.SetMinMax({-1, -1, -1}, {3, 1, 1});
  EXPECT_EQ(b.center, (Vector3{1, 0, 0}));
  EXPECT_EQ(b.extents, (Vector3{2, 1, 1}));
  EXPECT_EQ(Bounds::FromMinMax({-1, -1, -1}, {3, 1, 1}), b);
}

TEST(Bounds, EncapsulateAndExpandGrowTheBox) {
  // A zero-size box is still a point at the origin, so the origin stays inside as the box grows.
  // That is why Min().z is 0 although neither of the next two points has z = 0 as its minimum
  // together with the other.
  Bounds b({0, 0, 0}, {0, 0, 0});
  b.Encapsulate(Vector3{2, -1, 0});
  b.Encapsulate(Vector3{-1, 3, 1});
  EXPECT_EQ(b.Min(), (Vector3{-1, -1, 0}));
  EXPECT_EQ(b.Max(), (Vector3{2, 3, 1}));
  b.Encapsulate(Vector3{0, 0, 0.5f});  // already inside: unchanged
  EXPECT_EQ(b.Max(), (Vector3{2, 3, 1}));

  // This box spans 9 to 11 on x and -1 to 1 on y and z, so it moves only max x and min z.
  b.Encapsulate(Bounds({10, 0, 0}, {2, 2, 2}));
  EXPECT_EQ(b.Min(), (Vector3{-1, -1, -1}));
  EXPECT_EQ(b.Max(), (Vector3{11, 3, 1}));

  Bounds c({0, 0, 0}, {2, 2, 2});
  // Expand adds to the full size, not to each side: 2 + 1 = 3. The vector form works per axis, and
  // a negative amount shrinks.
  c.Expand(1);
  EXPECT_EQ(c.Size(), (Vector3{3, 3, 3}));
  c.Expand({1, 0, -1});
  EXPECT_EQ(c.Size(), (Vector3{4, 3, 2}));
}

TEST(Bounds, ContainmentDistanceAndIntersection) {
  Bounds b({0, 0, 0}, {2, 2, 2});
  struct Case {
    Vector3 point;
    bool inside;
    Vector3 closest;
    float sqrDistance;
  };
  for (Case c : std::vector<Case>{{{0, 0, 0}, true, {0, 0, 0}, 0},
                                  {{1, 1, 1}, true, {1, 1, 1}, 0},  // corner counts
                                  {{1, 0.5f, -1}, true, {1, 0.5f, -1}, 0},
                                  {{3, 0, 0}, false, {1, 0, 0}, 4},
                                  {{2, -3, 0.5f}, false, {1, -1, 0.5f}, 5}}) {
    EXPECT_EQ(b.Contains(c.point), c.inside) << ::testing::PrintToString(c.point);
    EXPECT_EQ(b.ClosestPoint(c.point), c.closest);
    // The distance is squared and measured to the closest point: (2, -3, 0.5) is 1 away on x and 2
    // on y, giving 1 + 4 = 5.
    EXPECT_FLOAT_EQ(b.SqrDistance(c.point), c.sqrDistance);
  }
  // Size 1 around x = 1.5 starts at x = 1, exactly on the face of b.
  EXPECT_TRUE(b.Intersects(Bounds({1.5f, 0, 0}, {1, 1, 1})));
  EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching faces
  EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
  EXPECT_FALSE(b.Intersects(Bounds({0, 0, 3}, {2, 2, 2})));
  EXPECT_TRUE(b.Intersects(Bounds({0, 0, 0}, {0.1f, 0.1f, 0.1f})));  // nested
}

TEST(Bounds, TransformedHoldsEveryTransformedCorner) {
  Bounds box({1, 0, -1}, {2, 1, 4});
  // The negative z scale mirrors the box, so transformed min and max corners cannot simply be
  // taken as the new min and max.
  Matrix4x4 m = Matrix4x4::TRS({5, -2, 3}, Quaternion::Euler(20, 45, 70), {1, 2, -0.5f});
  Bounds out = box.Transformed(m);
  // The tight box of the eight transformed corners, built by brute force.
  Bounds expected =
      Bounds::FromMinMax(m.MultiplyPoint3x4(box.Min()), m.MultiplyPoint3x4(box.Min()));
  // The three bits of corner choose max or min for x, y and z: corner 5 is binary 101, so max x,
  // min y, max z.
  for (int corner = 0; corner < 8; ++corner) {
    Vector3 p{corner & 1 ? box.Max().x : box.Min().x, corner & 2 ? box.Max().y : box.Min().y,
              corner & 4 ? box.Max().z : box.Min().z};
    expected.Encapsulate(m.MultiplyPoint3x4(p));
  }
  EXPECT_APPROX_EPS(out.center, expected.center, 1e-4f);
  EXPECT_APPROX_EPS(out.extents, expected.extents, 1e-4f);

  Bounds unit({0, 0, 0}, {1, 1, 1});
  Bounds turned = unit.Transformed(Matrix4x4::Rotate(Quaternion::Euler(0, 45, 0)));
  // Turned 45° about y, the unit square reaches half its diagonal along x and z: sqrt(2) / 2, the
  // same as sqrt(0.5).
  float half = std::sqrt(0.5f);
  EXPECT_APPROX(turned.extents, (Vector3{half, 0.5f, half}));
}

TEST(Rect, EdgesAndCorners) {
  Rect r = Rect::MinMaxRect(1, 2, 4, 8);
  // MinMaxRect takes edges, but the braces give x, y, width and height: 4 - 1 = 3 and 8 - 2 = 6.
  EXPECT_EQ(r, (Rect{1, 2, 3, 6}));
  EXPECT_EQ(r.xMin(), 1);
  EXPECT_EQ(r.xMax(), 4);
  EXPECT_EQ(r.yMin(), 2);
  EXPECT_EQ(r.yMax(), 8);
  EXPECT_EQ(r.center(), (Vector2{2.5f, 5}));
  EXPECT_EQ(r.size(), (Vector2{3, 6}));
  EXPECT_EQ(r.min(), (Vector2{1, 2}));
  EXPECT_EQ(r.max(), (Vector2{4, 8}));
}

TEST(Rect, ContainsIncludesMinEdgesAndExcludesMaxEdges) {
  Rect r{0, 0, 2, 1};
  struct Case {
    Vector2 p;
    bool inside;
  };
  for (Case c : std::vector<Case>{{{0, 0}, true},
                                  {{1, 0.5f}, true},
                                  {{1.999f, 0.999f}, true},
                                  {{2, 0.5f}, false},
                                  {{1, 1}, false},
                                  {{-0.001f, 0.5f}, false}}) {
    EXPECT_EQ(r.Contains(c.p), c.inside) << ::testing::PrintToString(c.p);
  }
  // A negative width is not turned round, so a point between -2 and 0 is still outside.
  EXPECT_FALSE((Rect{0, 0, -2, 1}).Contains({-1, 0.5f}));
}

TEST(Rect, OverlapsNeedsSharedArea) {
  Rect r{0, 0, 2, 2};
  EXPECT_TRUE(r.Overlaps({1, 1, 2, 2}));
  EXPECT_TRUE(r.Overlaps({0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_FALSE(r.Overlaps({2, 0, 1, 1}));  // edge contact only
  EXPECT_FALSE(r.Overlaps({0, 3, 1, 1}));
}

TEST(Rect, NormalizedCoordinatesRoundTripAndClamp) {
  Rect r{10, 20, 4, 8};
  EXPECT_EQ(r.NormalizedToPoint({0.5f, 0.25f}), (Vector2{12, 22}));
  // Input is clamped to 0..1 first: 2 becomes 1 and gives 10 + 4 = 14, and -1 becomes 0 and gives
  // 20.
  EXPECT_EQ(r.NormalizedToPoint({2, -1}), (Vector2{14, 20}));
  EXPECT_EQ(r.PointToNormalized({12, 22}), (Vector2{0.5f, 0.25f}));
  EXPECT_EQ(r.PointToNormalized({0, 100}), (Vector2{0, 1}));
  // A rect with no size has nothing to divide by; the answer is 0 on both axes, not NaN.
  EXPECT_EQ((Rect{5, 5, 0, 0}).PointToNormalized({5, 5}), (Vector2{0, 0}));
}

}  // namespace
}  // namespace engine
