/*
 * Feeds fixed inputs to the curve, range, rounding, layer, vector, rectangle, colour and gradient
 * helpers and compares the results with values worked out by hand. The helpers are called directly
 * on plain values, so no test world is needed. Exact comparison is used where the arithmetic gives
 * an exact float, and a tolerance where a slope is measured over a tiny window or a rotation is
 * applied.
 */
#include "foundation/base/math/math_helpers.h"

#include <gtest/gtest.h>

#include "foundation/base/math/layers.h"

namespace Kavel::Base {
namespace {

using engine::Curve;

TEST(CurveTools, SlopeDerivativeAndIntegral) {
  Curve line = Curve::Linear(0, 0, 1, 2);
  EXPECT_NEAR(AnimationCurveExtensions::Differentiate(line, 0), 2, 1e-2f);
  // Away from 0 the 2e-6 window meets float resolution: a few percent of noise.
  EXPECT_NEAR(AnimationCurveExtensions::Differentiate(line, 0.5f, 0, 1), 2, 0.15f);
  // Floats just below 1 are about 6e-8 apart, so this window spans only some 17 steps and rounding
  // shifts the slope visibly.
  EXPECT_NEAR(AnimationCurveExtensions::Differentiate(line, 1), 2, 0.3f);  // window [1 - 1e-6, 1]
  Curve identity = Curve::Linear(0, 0, 1, 1);
  // The area under y = x from 0 to 1. Summing only the left edges of four slices would give 0.375,
  // so this also pins how a slice is weighed.
  EXPECT_FLOAT_EQ(AnimationCurveExtensions::Integrate(identity, 0, 1, 4), 0.5f);
  Curve d = AnimationCurveExtensions::Derivative(line, 10, 0);
  ASSERT_EQ(d.Length(), 10);
  // Ten samples lie 0.1 apart starting at 0, so the last one is at 0.9 and the end of the curve
  // gets no key.
  EXPECT_NEAR(d.keys().back().time, 0.9f, 1e-6f);
  EXPECT_NEAR(d.Evaluate(0.45f), 2, 0.15f);
  // A straight slope thins down to its two ends once the tolerance is above the noise.
  EXPECT_EQ(AnimationCurveExtensions::Derivative(line, 10, 0.5f).Length(), 2);
  EXPECT_EQ(AnimationCurveExtensions::Derivative(line, 0, 0).Length(), 0);
  Curve keys({{0.5f, 1}, {2, 3}});
  // Measured from the first key to the last, 2 - 0.5, not from time zero.
  EXPECT_EQ(AnimationCurveExtensions::GetDuration(keys), 1.5f);
  EXPECT_EQ(AnimationCurveExtensions::GetMinTime(keys), 0.5f);
  EXPECT_EQ(AnimationCurveExtensions::GetMaxTime(keys), 2);
}

TEST(MinMax, RangeOperations) {
  // The ends are given in the wrong order on purpose: the constructor sorts them.
  MinMax m(5, 2);
  EXPECT_EQ(m.min, 2);
  EXPECT_EQ(m.max, 5);
  // The amount is the total growth, half at each end: 2 - 1 and 5 + 1.
  m.Expand(2);
  EXPECT_EQ(m.min, 1);
  EXPECT_EQ(m.max, 6);
  EXPECT_EQ(m.Offset(0.5f).ToString(), "1.5 - 6.5");
  // Plain decimal digits, never an exponent for everyday numbers.
  EXPECT_EQ(MinMax(10, 120).ToString(), "10 - 120");
  EXPECT_EQ(MinMax(-300, 1e6f).ToString(), "-300 - 1000000");
  EXPECT_EQ(MinMax(0.00001f, 0.25f).ToString(), "0.00001 - 0.25");
  EXPECT_EQ(MinMax(0, 123456.7f).ToString(), "0 - 123456.7");
  // The factor is not limited to 0..1, so 1.5 lands beyond max.
  EXPECT_EQ(MinMax(0, 10).GetScaledValue(1.5f), 15);
  EXPECT_EQ(MinMax(0, 10).Clamp(-3), 0);
  EXPECT_EQ(MinMax(0, 10).Clamp(12), 10);
  EXPECT_TRUE(MinMax(0, 10).Contains(10));
  EXPECT_FALSE(MinMax(0, 10).Contains(10.01f));
  float values[] = {3, -1, 7};
  MinMax over(values);
  EXPECT_EQ(over.min, -1);
  EXPECT_EQ(over.max, 7);
  MinMax empty{std::span<const float>()};
  // With no values the range stays inverted, largest float as min and lowest as max; the sorting
  // done for two given ends must not be applied here.
  EXPECT_EQ(empty.min, 3.4028235e38f);
  EXPECT_EQ(empty.max, -3.4028235e38f);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(MinMax(2, 3).Contains(MinMax(2, 3).GetRandomValue()));
}

TEST(MiscMath, RoundingAndAngles) {
  // Halves go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
  EXPECT_EQ(MiscMath::RoundTo(2.5f, 1), 2);
  EXPECT_EQ(MiscMath::RoundTo(3.5f, 1), 4);
  EXPECT_EQ(MiscMath::RoundTo(7, 5), 5);
  EXPECT_EQ(MiscMath::RoundToInt(12.5f, 5), 10);  // 2.5 → 2
  // Rounds towards minus infinity: -1 / 5 is -0.2, floored to -1, times 5. Plain integer division
  // would give 0.
  EXPECT_EQ(MiscMath::FloorToInt(-1, 5), -5);
  EXPECT_EQ(MiscMath::FloorTo(7.9f, 2), 6);
  EXPECT_EQ(MiscMath::CeilTo(6.1f, 2), 8);
  EXPECT_EQ(MiscMath::CeilToInt(1, 5), 5);
  // A full turn is taken off above 180: 190 - 360 = -170. Exactly 180 stays as it is.
  EXPECT_EQ(MiscMath::GetShortAngle(190), -170);
  EXPECT_EQ(MiscMath::GetShortAngle(-190), -190);
  EXPECT_EQ(MiscMath::GetShortAngle(180), 180);
  engine::Quaternion q = MiscMath::LookRotation2D({1, 0});
  // Forward stays on z while up turns to the given direction, so the object rolls within the XY
  // plane.
  EXPECT_NEAR((q * engine::Vector3::Forward()).z, 1, 1e-5f);
  EXPECT_NEAR((q * engine::Vector3::Up()).x, 1, 1e-5f);
}

TEST(Layers, MasksAndDirections) {
  EXPECT_EQ(LayerMaskExtensions::Mask(Layers::Coin), 4096u);
  int layers[] = {0, 31, 32, -1};
  // Layers 0 and 31 set the lowest and highest bit; 32 and -1 fit no bit of the mask and are
  // skipped. The excluding mask is the complement.
  EXPECT_EQ(LayerMaskHelper::GetMask(layers), 0x80000001u);
  EXPECT_EQ(LayerMaskHelper::GetMaskExcluding(layers), 0x7FFFFFFEu);
  // The cast selects the pointer overload; a null list throws instead of counting as an empty one.
  EXPECT_THROW(LayerMaskHelper::GetMask(static_cast<const std::vector<int>*>(nullptr)),
               std::invalid_argument);
  EXPECT_TRUE(DirectionHelper::IsOpposite(Direction::Left, Direction::Right));
  EXPECT_TRUE(DirectionHelper::IsOpposite(Direction::Down, Direction::Up));
  EXPECT_FALSE(DirectionHelper::IsOpposite(Direction::Up, Direction::Left));
  EXPECT_FALSE(DirectionHelper::IsOpposite(Direction::Up, Direction::Up));
}

TEST(SmallConveniences, VectorsRectsColoursGradients) {
  using engine::Vector2;
  using engine::Vector3;
  EXPECT_EQ(VectorExtensions::MagnitudeXY({3, 4, 12}), 5);
  EXPECT_EQ(VectorExtensions::WithY(Vector3{1, 2, 3}, 9), (Vector3{1, 9, 3}));
  EXPECT_EQ(VectorExtensions::Vector2XZ({1, 2, 3}), (Vector2{1, 3}));
  EXPECT_EQ(VectorExtensions::Vector3XZ({1, 3}, 2), (Vector3{1, 2, 3}));
  // Centre and size, not corners: half the size is (1, 2, 3), so the box runs from the origin to
  // (2, 4, 6).
  engine::Bounds b({1, 2, 3}, {2, 4, 6});
  EXPECT_EQ(BoundsExtensions::RectXZ(b), engine::Rect::MinMaxRect(0, 0, 2, 6));
  EXPECT_EQ(BoundsExtensions::RectXY(b), engine::Rect::MinMaxRect(0, 0, 2, 4));
  engine::Rect r{0, 0, 10, 5};
  EXPECT_EQ(RectExtensions::Clamp(r, {-3, 7}), (Vector2{0, 5}));
  // Each side moves out by 1, so the width and height grow by 2.
  EXPECT_EQ(RectExtensions::Expand(r, 1), (engine::Rect{-1, -1, 12, 7}));
  EXPECT_EQ(RectExtensions::Translate(r, {2, 3}), (engine::Rect{2, 3, 10, 5}));
  engine::Color red = engine::Color::Red();
  EXPECT_EQ(ColorExtensions::MixWithAlpha(red, 0.25f), (engine::Color{1, 0, 0, 0.25f}));
  // Only the alpha of the second colour is used; its green is ignored.
  EXPECT_EQ(ColorExtensions::MixWithAlpha(red, engine::Color{0, 1, 0, 0.5f}),
            (engine::Color{1, 0, 0, 0.5f}));
  engine::Gradient g;
  g.SetKeys({{engine::Color::Red(), 0}, {engine::Color::Blue(), 0.25f}}, {{1, 0}, {0, 1}});
  g.mode = engine::GradientMode::Fixed;
  engine::Gradient rev = GradientExtensions::Reverse(g);
  ASSERT_EQ(rev.colorKeys.size(), 2u);
  EXPECT_EQ(rev.colorKeys[0].color, engine::Color::Blue());
  // Each time t becomes 1 - t and the key order flips, so times still ascend: 0.25 gives 0.75
  // first, then 0 gives 1.
  EXPECT_EQ(rev.colorKeys[0].time, 0.75f);
  EXPECT_EQ(rev.colorKeys[1].time, 1);
  EXPECT_EQ(rev.alphaKeys[0].alpha, 0);
  EXPECT_EQ(rev.mode, engine::GradientMode::Blend);
}

}  // namespace
}  // namespace Kavel::Base
