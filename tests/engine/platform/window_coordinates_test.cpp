/*
 * Checks two conversions from window units to pixels: WindowToScreen for points, with the y axis
 * flipped, and CanvasPixelSize for whole canvas sizes. Each test walks a table of named cases, and
 * the case name is attached to a failure while the loop carries on.
 */
#include "engine/platform/window_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

struct MappingCase {
  const char* name;
  double x, y;
  Vector2 windowSize, pixelSize;
  Vector2 expected;
};

// Window coordinates have y down from the top left; screen pixels have y up from the bottom
// left and may be denser than the window's points.
TEST(WindowToScreenTest, MapsWindowPointsToFramebufferPixels) {
  // With double density, x is 100 * 1280 / 640 = 200 and y is 720 - 50 * 720 / 360 = 620. The
  // empty window must not divide by zero: its scale counts as 1, so y is 0 - 3 = -3.
  const MappingCase cases[] = {
      {"top left is the top row", 0, 0, {800, 600}, {800, 600}, {0, 600}},
      {"bottom right is the first row", 800, 600, {800, 600}, {800, 600}, {800, 0}},
      {"centre stays the centre", 400, 300, {800, 600}, {800, 600}, {400, 300}},
      {"double density doubles both axes", 100, 50, {640, 360}, {1280, 720}, {200, 620}},
      {"axes scale apart", 10, 10, {100, 100}, {300, 200}, {30, 180}},
      {"an empty window maps one to one", 7, 3, {0, 0}, {0, 0}, {7, -3}},
      {"points outside the window stay outside", -10, 700, {800, 600}, {800, 600}, {-10, -100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vector2 at = WindowToScreen(c.x, c.y, c.windowSize, c.pixelSize);
    EXPECT_FLOAT_EQ(at.x, c.expected.x);
    EXPECT_FLOAT_EQ(at.y, c.expected.y);
  }
}

struct CanvasCase {
  const char* name;
  double cssWidth, cssHeight, ratio, maxRatio;
  int width, height;
};

TEST(CanvasPixelSizeTest, ScalesByTheCappedRatioAndRounds) {
  // The ratio is capped before multiplying, so 360 * 2 = 720. Halves round up: 333 * 1.5 = 499.5
  // gives 500, and 101 * 1.5 = 151.5 gives 152.
  const CanvasCase cases[] = {
      {"plain screen", 800, 600, 1, 2, 800, 600},
      {"retina screen", 400, 300, 2, 2, 800, 600},
      {"a phone's 3 is capped at the maximum", 360, 640, 3, 2, 720, 1280},
      {"fractional ratio rounds to whole pixels", 333, 101, 1.5, 2, 500, 152},
      {"no ratio counts as 1", 640, 480, 0, 2, 640, 480},
      {"a negative ratio counts as 1", 640, 480, -2, 2, 640, 480},
      {"an unknown ratio (NaN) counts as 1", 640, 480, std::nan(""), 2, 640, 480},
      {"a hidden canvas keeps one pixel", 0, 0, 2, 2, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PixelSize size = CanvasPixelSize(c.cssWidth, c.cssHeight, c.ratio, c.maxRatio);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

}  // namespace
}  // namespace engine
