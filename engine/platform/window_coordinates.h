#pragma once
// Turns a position in window coordinates (the desktop window's points or the page's CSS
// pixels: origin at the top left, y down) into the engine's screen pixels (framebuffer pixels,
// origin at the bottom left, y up). Both backends feed pointers and touches through it.

#include "engine/math/vector2.h"

namespace engine {

// `windowSize` is the drawing area in window coordinates, `pixelSize` the framebuffer behind it
// (larger on a high-density screen). An empty window maps one to one.
inline Vector2 WindowToScreen(double x, double y, Vector2 windowSize, Vector2 pixelSize) {
  float sx = windowSize.x > 0 ? pixelSize.x / windowSize.x : 1;
  float sy = windowSize.y > 0 ? pixelSize.y / windowSize.y : 1;
  return {static_cast<float>(x) * sx, pixelSize.y - static_cast<float>(y) * sy};
}

}  // namespace engine
