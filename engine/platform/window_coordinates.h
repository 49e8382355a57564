#pragma once
// Turns a position in window coordinates (the desktop window's points or the page's CSS
// pixels: origin at the top left, y down) into the engine's screen pixels (framebuffer pixels,
// origin at the bottom left, y up). Both backends feed pointers and touches through it. The web
// page also sizes its canvas's pixels from its CSS size here.

#include <algorithm>
#include <cmath>

#include "engine/math/vector2.h"

namespace engine {

// `windowSize` is the drawing area in window coordinates, `pixelSize` the framebuffer behind it
// (larger on a high-density screen). An empty window maps one to one.
inline Vector2 WindowToScreen(double x, double y, Vector2 windowSize, Vector2 pixelSize) {
  float sx = windowSize.x > 0 ? pixelSize.x / windowSize.x : 1;
  float sy = windowSize.y > 0 ? pixelSize.y / windowSize.y : 1;
  return {static_cast<float>(x) * sx, pixelSize.y - static_cast<float>(y) * sy};
}

struct PixelSize {
  int width = 1;
  int height = 1;
};

// The pixels behind a drawing area of `cssWidth` × `cssHeight` window coordinates on a screen
// with `devicePixelRatio` pixels per coordinate. An unusable ratio (0, negative, NaN) counts as
// 1, and the ratio is capped at `maxPixelRatio` so a very dense phone screen does not cost a
// framebuffer several times the size anyone can see; each side is rounded and at least 1.
inline PixelSize CanvasPixelSize(double cssWidth, double cssHeight, double devicePixelRatio,
                                 double maxPixelRatio) {
  double ratio = devicePixelRatio;
  if (!(ratio > 0)) ratio = 1;
  if (ratio > maxPixelRatio) ratio = maxPixelRatio;
  return {std::max(1, static_cast<int>(std::lround(cssWidth * ratio))),
          std::max(1, static_cast<int>(std::lround(cssHeight * ratio)))};
}

}  // namespace engine
