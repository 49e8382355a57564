/*
 * Checks colour arithmetic, conversions to and from HSV, sRGB and 8-bit channels, and the parsing
 * of hex text. Known values pin down each conversion, and round trips then cover more inputs,
 * which would show a pair of functions that disagree. Float colours may leave the 0..1 range in
 * arithmetic; clamping happens on the way to Color32.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "math_test_util.h"

namespace engine {
namespace {

TEST(Color, DefaultIsAllZeroAndNamedColoursAreOpaque) {
  EXPECT_EQ(Color{}, (Color{0, 0, 0, 0}));
  EXPECT_EQ(Color{}, Color::Clear());
  EXPECT_EQ(Color::Yellow(), (Color{1, 1, 0, 1}));
  EXPECT_EQ(Color::Gray(), (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST(Color, ArithmeticAndLerp) {
  Color a{0.2f, 0.4f, 0.6f, 1};
  Color b{1, 0.5f, 0, 0.5f};
  EXPECT_APPROX(a * b, (Color{0.2f, 0.2f, 0, 0.5f}));
  EXPECT_APPROX(a + b - b, a);
  // Scaling includes alpha and does not clamp, so 0.6 becomes 1.2 and alpha becomes 2.
  EXPECT_APPROX(2.0f * a, (Color{0.4f, 0.8f, 1.2f, 2}));
  EXPECT_APPROX(Color::Lerp(a, b, 0.5f), (Color{0.6f, 0.45f, 0.3f, 0.75f}));
  // Lerp clamps 7 to 1 and returns b exactly. LerpUnclamped goes on past b: red is 0.2 + 2 * 0.8 =
  // 1.8.
  EXPECT_EQ(Color::Lerp(a, b, 7), b);
  EXPECT_APPROX(Color::LerpUnclamped(a, b, 2), (Color{1.8f, 0.6f, -0.6f, 0}));
}

TEST(Color, HsvOfKnownColours) {
  struct Case {
    Color rgb;
    float h, s, v;
  };
  // Hue is a fraction of a full turn, so 330° is 11/12. Greys have no hue of their own and must
  // report 0 for both hue and saturation.
  for (Case c : std::vector<Case>{{Color::Red(), 0, 1, 1},
                                  {Color::Green(), 1.0f / 3, 1, 1},
                                  {Color::Blue(), 2.0f / 3, 1, 1},
                                  {Color::Magenta(), 5.0f / 6, 1, 1},
                                  {{1, 0, 0.5f, 1}, 11.0f / 12, 1, 1},
                                  {{0.5f, 0.25f, 0.25f, 1}, 0, 0.5f, 0.5f},
                                  {Color::Gray(), 0, 0, 0.5f},
                                  {Color::Black(), 0, 0, 0}}) {
    // -1 lies outside every expected result, so an output that was never written fails the checks.
    float h = -1, s = -1, v = -1;
    Color::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-6f) << ::testing::PrintToString(c.rgb);
    EXPECT_NEAR(s, c.s, 1e-6f);
    EXPECT_NEAR(v, c.v, 1e-6f);
    EXPECT_APPROX(Color::HSVToRGB(c.h, c.s, c.v), (Color{c.rgb.r, c.rgb.g, c.rgb.b, 1}));
  }
  EXPECT_APPROX(Color::HSVToRGB(1.0f + 1.0f / 3, 1, 1), Color::Green());  // hue wraps
  EXPECT_APPROX(Color::HSVToRGB(-1.0f / 3, 1, 1), Color::Blue());
}

TEST(Color, HsvRoundTripsOverTheCube) {
  // 0.125 is exact in binary, so the steps land on 1.0 without drift and each channel takes 9
  // values, greys and pure colours included.
  for (float r = 0; r <= 1.0f; r += 0.125f) {
    for (float g = 0; g <= 1.0f; g += 0.125f) {
      for (float b = 0; b <= 1.0f; b += 0.125f) {
        Color in{r, g, b, 1};
        float h, s, v;
        Color::RGBToHSV(in, h, s, v);
        ASSERT_GE(h, 0.0f);
        // Hue 1 would be the same colour as hue 0, so the result must stay below 1.
        ASSERT_LT(h, 1.0f);
        EXPECT_APPROX(Color::HSVToRGB(h, s, v), in);
      }
    }
  }
}

TEST(Color, SrgbCurveRoundTripsAndKeepsAlpha) {
  Color mid{0.5f, 0.5f, 0.5f, 0.3f};
  EXPECT_NEAR(mid.Linear().r, 0.21404f, 1e-5f);
  EXPECT_NEAR(mid.Gamma().r, 0.73536f, 1e-5f);
  EXPECT_EQ(mid.Linear().a, 0.3f);
  EXPECT_NEAR((Color{0.002f, 0, 0, 1}).Gamma().r, 0.002f * 12.92f, 1e-7f);  // linear toe
  // The small values fall on or near the straight part of the curve and the larger ones on the
  // power part, so both branches are run in each direction.
  for (float x : {0.0f, 0.001f, 0.04f, 0.2f, 0.5f, 0.9f, 1.0f}) {
    Color c{x, x, x, 1};
    EXPECT_APPROX(c.Gamma().Linear(), c) << x;
    EXPECT_APPROX(c.Linear().Gamma(), c) << x;
  }
}

TEST(Color, Color32ConversionRoundsAndClamps) {
  // 0.5 * 255 = 127.5 rounds up to 128, while -1 and 2 are clamped to 0 and 255.
  EXPECT_EQ((Color{0.5f, -1, 2, 1}).ToColor32(), (Color32{128, 0, 255, 255}));
  EXPECT_EQ((Color{0.2f, 0.4f, 0.6f, 0.8f}).ToColor32(), (Color32{51, 102, 153, 204}));
  // Every byte value must survive the trip through float; truncating instead of rounding could
  // lose one.
  for (int i = 0; i < 256; ++i) {
    auto byte = static_cast<std::uint8_t>(i);
    Color32 c{byte, byte, byte, byte};
    ASSERT_EQ(Color::FromColor32(c).ToColor32(), c);
  }
}

TEST(Color, FromHexAcceptsSixOrEightDigits) {
  struct Case {
    std::string text;
    std::optional<Color32> expected;
  };
  // The # is optional, case does not matter, and six digits give alpha 255. Short forms, other
  // lengths, stray characters and empty text give no colour.
  for (const Case& c : std::vector<Case>{{"#FF8000", Color32{255, 128, 0, 255}},
                                         {"ff8000", Color32{255, 128, 0, 255}},
                                         {"#0a0B0c80", Color32{10, 11, 12, 128}},
                                         {"#FFF", std::nullopt},
                                         {"#FF800", std::nullopt},
                                         {"#FF8000F", std::nullopt},
                                         {"#GG8000", std::nullopt},
                                         {" #FF8000", std::nullopt},
                                         {"##FF8000", std::nullopt},
                                         {"", std::nullopt}}) {
    std::optional<Color> got = Color::FromHex(c.text);
    // ASSERT leaves the test on a mismatch, so expected is known to hold a value when it is
    // dereferenced below.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->ToColor32(), *c.expected) << c.text;
    }
  }
}

}  // namespace
}  // namespace engine
