#pragma once

// Axis-aligned 2D rectangle from a corner (x, y) and a size. Widths and heights are expected
// to be non-negative; a negative one makes the rectangle empty for Contains and Overlaps.

#include "engine/math/math_util.h"
#include "engine/math/vector2.h"

namespace engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  static constexpr Rect FromPositionSize(Vector2 position, Vector2 size) {
    return {position.x, position.y, size.x, size.y};
  }

  constexpr float xMin() const { return x; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMin() const { return y; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }

  // Min edges inside, max edges outside, so rectangles that tile a plane share no point.
  constexpr bool Contains(Vector2 p) const {
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
  }
  // True when the interiors overlap; rectangles that only touch along an edge do not.
  constexpr bool Overlaps(const Rect& other) const {
    return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
           other.yMin() < yMax();
  }
  // (0, 0) → min corner, (1, 1) → max corner; coordinates clamped to [0, 1].
  constexpr Vector2 NormalizedToPoint(Vector2 normalized) const {
    return {math::Lerp(xMin(), xMax(), normalized.x), math::Lerp(yMin(), yMax(), normalized.y)};
  }
  // Inverse of NormalizedToPoint; points outside are clamped, an empty axis gives 0.
  constexpr Vector2 PointToNormalized(Vector2 point) const {
    return {math::InverseLerp(xMin(), xMax(), point.x), math::InverseLerp(yMin(), yMax(), point.y)};
  }
};

constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) {
  return !(a == b);
}

}  // namespace engine
