/*
 * Pins down how a gradient turns separate color and alpha key lists into one color at a given
 * time. A shared helper builds an unsorted gradient through SetKeys, and other tests write the key
 * lists directly, so both ways of filling them are covered. Each test then calls Evaluate and
 * compares the result with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "math_test_util.h"

namespace engine {
namespace {

// Red → blue over [0.2, 0.8]; opaque → transparent over [0, 1].
Gradient RedToBlue(GradientMode mode) {
  Gradient g;
  // Color keys are given late before early on purpose, so the sorting test has something to sort.
  // Each key is a value followed by its time.
  g.SetKeys({{Color::Blue(), 0.8f}, {Color::Red(), 0.2f}}, {{0, 1}, {1, 0}});
  g.mode = mode;
  return g;
}

TEST(Gradient, WithoutKeysIsOpaqueWhite) {
  Gradient g;
  EXPECT_EQ(g.Evaluate(0.3f), Color::White());
  // The two lists fall back independently: alpha keys alone tint plain white, and color keys alone
  // stay opaque.
  g.alphaKeys = {{0.25f, 0}};
  EXPECT_EQ(g.Evaluate(0.3f), (Color{1, 1, 1, 0.25f}));
  g.alphaKeys.clear();
  g.colorKeys = {{Color::Red(), 0}};
  EXPECT_EQ(g.Evaluate(0.3f), Color::Red());
}

TEST(Gradient, SetKeysSortsByTime) {
  Gradient g = RedToBlue(GradientMode::Blend);
  EXPECT_EQ(g.colorKeys[0].time, 0.2f);
  EXPECT_EQ(g.colorKeys[1].time, 0.8f);
}

TEST(Gradient, BlendInterpolatesAndHoldsTheEnds) {
  Gradient g = RedToBlue(GradientMode::Blend);
  struct Case {
    float t;
    Color expected;
  };
  // At 0.65 the color is (0.65 - 0.2) / 0.6 = 0.75 of the way to blue, while alpha runs over its
  // own range and gives 1 - 0.65 = 0.35.
  for (Case c : std::vector<Case>{{-1, {1, 0, 0, 1}},
                                  {0.1f, {1, 0, 0, 0.9f}},
                                  {0.5f, {0.5f, 0, 0.5f, 0.5f}},
                                  {0.65f, {0.25f, 0, 0.75f, 0.35f}},
                                  {0.8f, {0, 0, 1, 0.2f}},
                                  {2, {0, 0, 1, 0}}}) {
    EXPECT_APPROX(g.Evaluate(c.t), c.expected) << c.t;
  }
}

TEST(Gradient, FixedTakesTheFirstKeyAtOrAfterT) {
  Gradient g;
  g.mode = GradientMode::Fixed;
  g.SetKeys({{Color::Red(), 0.25f}, {Color::Green(), 0.5f}, {Color::Blue(), 1}},
            {{1, 0.5f}, {0.5f, 1}});
  struct Case {
    float t;
    Color expected;
  };
  // At 0.75 the next color key is blue at 1 and the next alpha key is 0.5 at 1. Past the last key,
  // as at 3, the last key holds.
  for (Case c : std::vector<Case>{{0, {1, 0, 0, 1}},
                                  {0.25f, {1, 0, 0, 1}},
                                  {0.26f, {0, 1, 0, 1}},
                                  {0.5f, {0, 1, 0, 1}},
                                  {0.75f, {0, 0, 1, 0.5f}},
                                  {1, {0, 0, 1, 0.5f}},
                                  {3, {0, 0, 1, 0.5f}}}) {
    EXPECT_EQ(g.Evaluate(c.t), c.expected) << c.t;
  }
}

TEST(Gradient, UnsortedPublicKeysAndSharedTimes) {
  Gradient g;
  // Written directly, out of order: evaluation must not depend on the order.
  g.colorKeys = {{Color::Blue(), 1}, {Color::Black(), 0}, {Color::White(), 0.5f}};
  EXPECT_APPROX(g.Evaluate(0.25f), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_APPROX(g.Evaluate(0.75f), (Color{0.5f, 0.5f, 1, 1}));

  // Two keys at one time make a sharp step.
  g.SetKeys({{Color::Red(), 0}, {Color::Red(), 0.5f}, {Color::Blue(), 0.5f}, {Color::Blue(), 1}},
            {});
  // Sampled on either side of 0.5, since the result exactly at the shared time is left open.
  EXPECT_EQ(g.Evaluate(0.49f), Color::Red());
  EXPECT_EQ(g.Evaluate(0.51f), Color::Blue());
}

}  // namespace
}  // namespace engine
