#pragma once
// Stateless helpers: curve calculus, a float range, rounding to steps, layer-mask arithmetic,
// directions, and small conveniences on vectors, rectangles, colours and gradients.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/gradient.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace Kavel::Base {

struct AnimationCurveExtensions {
  static constexpr float Delta = 1e-6f;  // half-width of the difference window
  // Slope at x, the window kept within the first and last key times.
  static float Differentiate(const engine::Curve& curve, float x);
  // Slope at x, the window kept within [xMin, xMax].
  static float Differentiate(const engine::Curve& curve, float x, float xMin, float xMax);
  // A curve approximating the derivative of one that runs over [0, 1]: `resolution` slope
  // samples at i / resolution, thinned with tolerance `smoothing` (0: all kept), smooth
  // tangents. Resolution 0 gives an empty curve.
  static engine::Curve Derivative(const engine::Curve& curve, int resolution, float smoothing);
  // Definite integral by the trapezoid rule over sliceCount slices (at least 1).
  static float Integrate(const engine::Curve& curve, float xStart, float xEnd, int sliceCount);
  static float GetDuration(const engine::Curve& ac);  // last key time minus first; 0 without keys
  static float GetMaxTime(const engine::Curve& ac);
  static float GetMinTime(const engine::Curve& ac);
};

// A float range [min, max].
struct MinMax {
  float min = 0;
  float max = 0;
  MinMax() = default;
  MinMax(float minimum, float maximum);  // sorted: min is the smaller
  // Over the values; empty: min = largest float, max = its negative.
  explicit MinMax(std::span<const float> values);
  MinMax& Offset(float amount);  // both bounds += amount
  MinMax& Expand(float amount);  // min -= amount / 2, max += amount / 2
  float GetRandomValue() const;  // uniform in [min, max], engine generator
  bool Contains(float value) const { return min <= value && value <= max; }
  float GetScaledValue(float part) const { return min + (max - min) * part; }  // not clamped
  float Clamp(float value) const { return value < min ? min : value > max ? max : value; }
  std::string ToString() const;  // "2 - 5"
};

struct MiscMath {
  // Forward along world +z, up along (direction.x, direction.y, 0).
  static engine::Quaternion LookRotation2D(engine::Vector2 direction);
  // angle - 360 above 180; nothing else changes (no wrap below -180).
  static float GetShortAngle(float angle);
  // round(f / step) × step, exact halves to the even neighbour.
  static float RoundTo(float f, float roundTo);
  static int RoundToInt(float f, int roundTo);
  static float FloorTo(float f, float floorTo);
  static int FloorToInt(float f, int floorTo);
  static float CeilTo(float f, float ceilTo);
  static int CeilToInt(float f, int ceilTo);
};

struct VectorExtensions {
  static float MagnitudeXY(engine::Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
  static engine::Vector2 WithX(engine::Vector2 v, float x) { return {x, v.y}; }
  static engine::Vector2 WithY(engine::Vector2 v, float y) { return {v.x, y}; }
  static engine::Vector3 WithX(engine::Vector3 v, float x) { return {x, v.y, v.z}; }
  static engine::Vector3 WithY(engine::Vector3 v, float y) { return {v.x, y, v.z}; }
  static engine::Vector3 WithZ(engine::Vector3 v, float z) { return {v.x, v.y, z}; }
  static engine::Vector2 Vector2XZ(engine::Vector3 v) { return {v.x, v.z}; }
  static engine::Vector3 Vector3XZ(engine::Vector2 v, float y) { return {v.x, y, v.y}; }
};

struct BoundsExtensions {
  static engine::Rect RectXZ(const engine::Bounds& b);
  static engine::Rect RectXY(const engine::Bounds& b);
};

struct RectExtensions {
  static engine::Vector2 Clamp(const engine::Rect& rect, engine::Vector2 position);
  static engine::Rect Expand(engine::Rect rect, float amount);  // grows by amount on every side
  static engine::Rect Translate(engine::Rect rect, engine::Vector2 amount);
};

struct ColorExtensions {
  static engine::Color MixWithAlpha(engine::Color color, engine::Color alpha) {
    return {color.r, color.g, color.b, alpha.a};
  }
  static engine::Color MixWithAlpha(engine::Color color, float alpha) {
    return {color.r, color.g, color.b, alpha};
  }
};

struct GradientExtensions {
  // Keys in reverse order at 1 - t; blend mode back to the default.
  static engine::Gradient Reverse(const engine::Gradient& gradient);
};

struct LayerMaskExtensions {
  // The bit of the layer number stored in the value: 1 << (value & 31).
  static uint32_t Mask(int layerMask) { return 1u << (layerMask & 31); }
};

struct LayerMaskHelper {
  // OR of 1 << n for every n in 0..31; other numbers are skipped.
  static uint32_t GetMask(std::span<const int> layers);
  // The same for a list that may be missing: a missing one throws std::invalid_argument("layers").
  static uint32_t GetMask(const std::vector<int>* layers);
  static uint32_t GetMaskExcluding(std::span<const int> layers) { return ~GetMask(layers); }
  static uint32_t GetMaskExcluding(const std::vector<int>* layers) { return ~GetMask(layers); }
};

enum class Direction : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };

struct DirectionHelper {
  static bool IsOpposite(Direction a, Direction b);
};

}  // namespace Kavel::Base
