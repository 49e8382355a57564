/*
 * Differentiates and integrates curves, handles float ranges and their text, rounds to steps, and
 * does small operations on rectangles, gradients and layer masks. Apart from the engine's random
 * generator behind GetRandomValue, nothing here keeps state between calls. Derivative samples
 * Differentiate at even steps, thins the samples through the recursive Simplify and builds a new
 * curve from those kept. MinMax::ToString formats both bounds through ShortFloat.
 */
#include "foundation/base/math/math_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/core/random.h"

namespace Kavel::Base {

using engine::Curve;
using engine::Vector2;
using engine::Vector3;

// ---- curves -------------------------------------------------------------------------------------

float AnimationCurveExtensions::Differentiate(const Curve& curve, float x) {
  return Differentiate(curve, x, GetMinTime(curve), GetMaxTime(curve));
}

float AnimationCurveExtensions::Differentiate(const Curve& curve, float x, float xMin, float xMax) {
  // Near an end the clamp makes the window one-sided, so the divisor is the real distance x1 - x0
  // and not 2 * Delta. The bounds must leave x0 below x1.
  float x0 = std::max(x - Delta, xMin);
  float x1 = std::min(x + Delta, xMax);
  return (curve.Evaluate(x1) - curve.Evaluate(x0)) / (x1 - x0);
}

namespace {

// Ramer–Douglas–Peucker: keeps the ends and every point farther than `tolerance` from the
// chord of its stretch.
void Simplify(const std::vector<Vector2>& pts, size_t first, size_t last, float tolerance,
              std::vector<bool>& keep) {
  // With no point strictly between the ends there is nothing to decide, which also ends the
  // recursion.
  if (last <= first + 1) return;
  Vector2 a = pts[first], b = pts[last];
  Vector2 ab = b - a;
  float length = ab.Magnitude();
  float worst = -1;
  size_t index = first;
  for (size_t i = first + 1; i < last; ++i) {
    Vector2 ap = pts[i] - a;
    // Cross product over chord length is the perpendicular distance: chord (0,0) to (4,0) and
    // point (2,3) give 12 / 4 = 3. Coinciding ends have no length to divide by, so the distance to
    // a is used.
    float d = length > 0 ? std::abs(ab.x * ap.y - ab.y * ap.x) / length : ap.Magnitude();
    if (d > worst) {
      worst = d;
      index = i;
    }
  }
  // The farthest point becomes an end of both halves. It lies strictly between first and last, so
  // each half is shorter. When it is within tolerance, the points between the ends stay unmarked.
  if (worst > tolerance) {
    keep[index] = true;
    Simplify(pts, first, index, tolerance, keep);
    Simplify(pts, index, last, tolerance, keep);
  }
}

}  // namespace

Curve AnimationCurveExtensions::Derivative(const Curve& curve, int resolution, float smoothing) {
  if (resolution < 1) return Curve();
  std::vector<Vector2> pts;
  for (int i = 0; i < resolution; ++i) {
    float x = static_cast<float>(i) / static_cast<float>(resolution);
    pts.push_back({x, Differentiate(curve, x)});
  }
  std::vector<bool> keep(pts.size(), smoothing <= 0);
  if (smoothing > 0) {
    keep.front() = keep.back() = true;
    Simplify(pts, 0, pts.size() - 1, smoothing, keep);
  }
  std::vector<engine::Keyframe> keys;
  for (size_t i = 0; i < pts.size(); ++i)
    if (keep[i]) keys.push_back({pts[i].x, pts[i].y, 0, 0});
  Curve result(keys);
  // The keys go in with flat tangents, so smoothing waits until each key has its neighbours in the
  // curve.
  for (int i = 0; i < result.Length(); ++i) result.SmoothTangents(i, 0);
  return result;
}

float AnimationCurveExtensions::Integrate(const Curve& curve, float xStart, float xEnd,
                                          int sliceCount) {
  if (sliceCount < 1) sliceCount = 1;  // a caller's error; one slice is the safe reading
  float h = (xEnd - xStart) / static_cast<float>(sliceCount);
  // Inner samples border two slices and count fully, the two ends count half. For f(x) = x over 0
  // to 2 in two slices, h = 1 and the sum is 1 + 1, giving 2.
  float sum = (curve.Evaluate(xStart) + curve.Evaluate(xEnd)) / 2;
  for (int i = 1; i < sliceCount; ++i) sum += curve.Evaluate(xStart + static_cast<float>(i) * h);
  return h * sum;
}

float AnimationCurveExtensions::GetDuration(const Curve& ac) {
  return GetMaxTime(ac) - GetMinTime(ac);
}
float AnimationCurveExtensions::GetMaxTime(const Curve& ac) {
  return ac.Length() ? ac.keys().back().time : 0;
}
float AnimationCurveExtensions::GetMinTime(const Curve& ac) {
  return ac.Length() ? ac.keys().front().time : 0;
}

// ---- MinMax -------------------------------------------------------------------------------------

MinMax::MinMax(float minimum, float maximum)
    : min(std::min(minimum, maximum)), max(std::max(minimum, maximum)) {}

// The bounds start inverted, so the first value replaces both.
MinMax::MinMax(std::span<const float> values)
    : min(std::numeric_limits<float>::max()), max(-std::numeric_limits<float>::max()) {
  for (float v : values) {
    min = std::min(min, v);
    max = std::max(max, v);
  }
}

MinMax& MinMax::Offset(float amount) {
  min += amount;
  max += amount;
  return *this;
}

MinMax& MinMax::Expand(float amount) {
  min -= amount / 2;
  max += amount / 2;
  return *this;
}

float MinMax::GetRandomValue() const {
  return engine::Random::Range(min, max);
}

namespace {
// The shortest decimal text that reads back as the same float, written out in plain digits
// ("10", "120", "0.00001") while that stays short; only very large or very small numbers keep
// an exponent.
std::string ShortFloat(float f) {
  char buffer[64];
  int precision = 1;
  // Nine significant digits identify any finite float. A NaN equals nothing, so it runs the loop
  // out and needs the reset below.
  for (; precision <= 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(f));
    if (std::strtof(buffer, nullptr) == f) break;
  }
  if (precision > 9) precision = 9;
  const char* e = std::strchr(buffer, 'e');
  if (!e) return buffer;
  int exponent = std::atoi(e + 1);
  if (exponent < -7 || exponent > 15) return buffer;
  // Digits after the point in plain notation: 120 stops at precision 2 as 1.2e+02, so 2 - 1 - 2 is
  // raised to 0 and prints 120; 1e-05 gives 1 - 1 + 5 = 5 and prints 0.00001.
  int decimals = std::max(0, precision - 1 - exponent);
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(f));
  return buffer;
}
}  // namespace

std::string MinMax::ToString() const {
  return ShortFloat(min) + " - " + ShortFloat(max);
}

// ---- MiscMath -----------------------------------------------------------------------------------

engine::Quaternion MiscMath::LookRotation2D(Vector2 direction) {
  return engine::Quaternion::LookRotation(Vector3::Forward(), {direction.x, direction.y, 0});
}

float MiscMath::GetShortAngle(float angle) {
  return angle > 180 ? angle - 360 : angle;
}

// std::nearbyint rounds halves to even in the default rounding mode.
float MiscMath::RoundTo(float f, float roundTo) {
  return std::nearbyint(f / roundTo) * roundTo;
}
int MiscMath::RoundToInt(float f, int roundTo) {
  // 25 in steps of 10 is 2.5 and goes to 20, while 35 goes to 40. The step must not be 0 and the
  // quotient must fit an int.
  return static_cast<int>(std::nearbyint(f / static_cast<float>(roundTo))) * roundTo;
}
float MiscMath::FloorTo(float f, float floorTo) {
  return std::floor(f / floorTo) * floorTo;
}
int MiscMath::FloorToInt(float f, int floorTo) {
  // Floor goes toward minus infinity, unlike integer division: -3 in steps of 5 gives -5, not 0.
  return static_cast<int>(std::floor(f / static_cast<float>(floorTo))) * floorTo;
}
float MiscMath::CeilTo(float f, float ceilTo) {
  return std::ceil(f / ceilTo) * ceilTo;
}
int MiscMath::CeilToInt(float f, int ceilTo) {
  return static_cast<int>(std::ceil(f / static_cast<float>(ceilTo))) * ceilTo;
}

// ---- small conveniences -------------------------------------------------------------------------

engine::Rect BoundsExtensions::RectXZ(const engine::Bounds& b) {
  return engine::Rect::MinMaxRect(b.Min().x, b.Min().z, b.Max().x, b.Max().z);
}
engine::Rect BoundsExtensions::RectXY(const engine::Bounds& b) {
  return engine::Rect::MinMaxRect(b.Min().x, b.Min().y, b.Max().x, b.Max().y);
}

Vector2 RectExtensions::Clamp(const engine::Rect& r, Vector2 p) {
  return {std::min(std::max(p.x, r.xMin()), r.xMax()), std::min(std::max(p.y, r.yMin()), r.yMax())};
}

engine::Rect RectExtensions::Expand(engine::Rect r, float amount) {
  // The corner moves out by amount and the size grows by twice that, so the centre stays put.
  r.x -= amount;
  r.y -= amount;
  r.width += 2 * amount;
  r.height += 2 * amount;
  return r;
}

engine::Rect RectExtensions::Translate(engine::Rect r, Vector2 amount) {
  r.x += amount.x;
  r.y += amount.y;
  return r;
}

engine::Gradient GradientExtensions::Reverse(const engine::Gradient& g) {
  engine::Gradient out;
  // Walking backwards keeps the mirrored times ascending: 0, 0.3, 1 become 0, 0.7, 1.
  for (auto it = g.colorKeys.rbegin(); it != g.colorKeys.rend(); ++it)
    out.colorKeys.push_back({it->color, 1 - it->time});
  for (auto it = g.alphaKeys.rbegin(); it != g.alphaKeys.rend(); ++it)
    out.alphaKeys.push_back({it->alpha, 1 - it->time});
  return out;
}

uint32_t LayerMaskHelper::GetMask(std::span<const int> layers) {
  uint32_t mask = 0;
  // The range check keeps the shift defined, and OR makes duplicates harmless: layers 10 and 11
  // give 0xC00.
  for (int n : layers)
    if (n >= 0 && n <= 31) mask |= 1u << n;
  return mask;
}

uint32_t LayerMaskHelper::GetMask(const std::vector<int>* layers) {
  if (!layers) throw std::invalid_argument("layers");
  return GetMask(std::span<const int>(*layers));
}

bool DirectionHelper::IsOpposite(Direction a, Direction b) {
  auto pair = [&](Direction x, Direction y) { return (a == x && b == y) || (a == y && b == x); };
  return pair(Direction::Up, Direction::Down) || pair(Direction::Left, Direction::Right);
}

}  // namespace Kavel::Base
