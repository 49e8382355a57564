#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "math_test_util.h"

namespace engine {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

std::vector<float> Times(const Curve& c) {
  std::vector<float> out;
  for (const Keyframe& k : c.keys()) out.push_back(k.time);
  return out;
}

TEST(Curve, HermiteSegmentsReproduceACubicExactly) {
  // f(t) = t³ - 2t² + 0.5t + 1; keys with f's own slopes on uneven intervals, so a tangent
  // that is not scaled by the interval length shows up at once.
  auto f = [](float t) { return t * t * t - 2 * t * t + 0.5f * t + 1; };
  auto df = [](float t) { return 3 * t * t - 4 * t + 0.5f; };
  std::vector<Keyframe> keys;
  for (float t : {2.0f, 0.0f, 0.5f}) keys.push_back({t, f(t), df(t), df(t)});
  Curve c(keys);
  ASSERT_EQ(Times(c), (std::vector<float>{0, 0.5f, 2}));
  for (float t = 0; t <= 2.0f; t += 0.05f) EXPECT_NEAR(c.Evaluate(t), f(t), 1e-5f) << t;
}

TEST(Curve, HoldsEndValuesAndHandlesTinyCurves) {
  Curve c = Curve::Linear(1, 10, 3, 20);
  EXPECT_EQ(c.Evaluate(-5), 10);
  EXPECT_EQ(c.Evaluate(1), 10);
  EXPECT_EQ(c.Evaluate(3), 20);
  EXPECT_EQ(c.Evaluate(99), 20);
  EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 10);

  EXPECT_EQ(Curve().Evaluate(0.5f), 0);
  Curve single({Keyframe{2, 7, 5, 5}});
  for (float t : {-1.0f, 2.0f, 10.0f}) EXPECT_EQ(single.Evaluate(t), 7);
}

TEST(Curve, InfiniteTangentHoldsTheLeftValue) {
  for (Curve c : {Curve({{0, 1, 0, INF}, {1, 5, 0, 0}}), Curve({{0, 1, 0, 0}, {1, 5, -INF, 0}})}) {
    EXPECT_EQ(c.Evaluate(0.5f), 1);
    EXPECT_EQ(c.Evaluate(0.999f), 1);
    EXPECT_EQ(c.Evaluate(1), 5);
  }
  // Only the segment with the infinite side steps; the next one is smooth again.
  Curve c({{0, 0, 0, INF}, {1, 1, 1, 1}, {2, 2, 1, 1}});
  EXPECT_EQ(c.Evaluate(0.5f), 0);
  EXPECT_NEAR(c.Evaluate(1.5f), 1.5f, 1e-6f);
}

TEST(Curve, AddKeyKeepsOrderAndRefusesTakenTimes) {
  Curve c;
  EXPECT_EQ(c.AddKey(1, 10), 0);
  EXPECT_EQ(c.AddKey(3, 30), 1);
  EXPECT_EQ(c.AddKey(0, 0), 0);
  EXPECT_EQ(c.AddKey(2, 20), 2);
  EXPECT_EQ(c.AddKey(2, 99), -1);
  EXPECT_EQ(c.AddKey(Keyframe{3, 0, 0, 0}), -1);
  EXPECT_EQ(Times(c), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(c.Length(), 4);
  EXPECT_EQ(c[2].value, 20);
  EXPECT_EQ(c.AddKey(Keyframe{2.5f, 1, 4, -4}), 3);
  EXPECT_EQ(c[3].outTangent, -4);  // given tangents are kept
}

TEST(Curve, AddKeyChoosesSmoothTangentsThatDoNotOvershoot) {
  struct Case {
    float middle, expectedTangent;
  };
  // Neighbours at (0, 0) and (2, v): the middle key sits at t = 1.
  Curve rising({{0, 0, 0, 0}, {2, 2, 0, 0}});
  EXPECT_EQ(rising.AddKey(1, 1), 1);
  EXPECT_FLOAT_EQ(rising[1].inTangent, 1);  // chord slope
  EXPECT_FLOAT_EQ(rising[1].outTangent, 1);

  Curve peak({{0, 0, 0, 0}, {2, 0, 0, 0}});
  peak.AddKey(1, 5);
  EXPECT_EQ(peak[1].inTangent, 0);  // a peak stays flat

  // Chord slope 5 would make the first segment dip below 0 on its way to 0.1.
  Curve steep({{0, 0, 0, 0}, {2, 10, 0, 0}});
  steep.AddKey(1, 0.1f);
  EXPECT_FLOAT_EQ(steep[1].inTangent, 0.3f);
  for (float t = 0; t <= 2.0f; t += 0.01f) {
    float v = steep.Evaluate(t);
    ASSERT_GE(v, -1e-6f) << t;
    ASSERT_LE(v, 10 + 1e-5f) << t;
  }

  // Keys added at either end are flat.
  Curve ends;
  ends.AddKey(0, 0);
  ends.AddKey(1, 3);
  ends.AddKey(-1, -3);
  for (const Keyframe& k : ends.keys()) {
    if (k.time != 0) {
      EXPECT_EQ(k.outTangent, 0) << k.time;
    }
  }
}

TEST(Curve, MoveAndRemoveKeys) {
  Curve c({{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}});
  EXPECT_EQ(c.MoveKey(0, {1.5f, 7, 0, 0}), 1);
  EXPECT_EQ(Times(c), (std::vector<float>{1, 1.5f, 2}));
  EXPECT_EQ(c[1].value, 7);
  EXPECT_EQ(c.MoveKey(0, {2, 0, 0, 0}), -1);  // taken by another key
  EXPECT_EQ(Times(c), (std::vector<float>{1, 1.5f, 2}));
  EXPECT_EQ(c.MoveKey(1, {1.5f, 9, 0, 0}), 1);  // same time: a value edit
  EXPECT_EQ(c[1].value, 9);
  c.RemoveKey(0);
  EXPECT_EQ(Times(c), (std::vector<float>{1.5f, 2}));
}

TEST(Curve, SmoothTangentsAveragesNeighbourSlopesScaledByWeight) {
  // Secants: 2 on the left of the middle key, 0.5 on its right.
  Curve c({{0, 0, 9, 9}, {1, 2, 9, 9}, {3, 3, 9, 9}});
  struct Case {
    int index;
    float weight, tangent;
  };
  for (Case k : std::vector<Case>{{1, 0, 1.25f},
                                  {1, 0.5f, 0.625f},
                                  {1, 1, 0},
                                  {1, 3, 0},
                                  {1, -1, 1.25f},
                                  {0, 0, 2},
                                  {2, 0.5f, 0.25f}}) {
    c.SmoothTangents(k.index, k.weight);
    EXPECT_FLOAT_EQ(c[k.index].inTangent, k.tangent) << k.index << " " << k.weight;
    EXPECT_FLOAT_EQ(c[k.index].outTangent, k.tangent);
  }
  Curve lone({{4, 4, 3, 3}});
  lone.SmoothTangents(0, 0);
  EXPECT_EQ(lone[0].inTangent, 0);
}

TEST(Curve, Presets) {
  Curve line = Curve::Linear(0, 1, 2, 5);
  for (float t = 0; t <= 2.0f; t += 0.25f) EXPECT_NEAR(line.Evaluate(t), 1 + 2 * t, 1e-5f);
  // Flat tangents on a single segment are exactly the smooth step.
  Curve ease = Curve::EaseInOut(0, 0, 1, 10);
  for (float t = 0; t <= 1.0f; t += 0.1f) {
    EXPECT_NEAR(ease.Evaluate(t), math::SmoothStep(0, 10, t), 1e-5f);
  }
  Curve flat = Curve::Constant(0, 1, 3);
  EXPECT_EQ(flat.Evaluate(0.4f), 3);
  EXPECT_EQ(flat.Length(), 2);
  Curve jump = Curve::Linear(1, 0, 1, 8);
  EXPECT_EQ(jump.Length(), 1);
  EXPECT_EQ(jump.Evaluate(0), 8);
}

}  // namespace
}  // namespace engine
