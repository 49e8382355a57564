/*
 * Provides a four-float value type whose arithmetic treats w like the other three components:
 * lengths, dot products, interpolation and operators all include it. Only the conversions to and
 * from Vector3 set w apart. The operators follow the struct and lean on one another, the compound
 * forms assigning the result of the binary ones.
 */
#pragma once

// 4D vector: homogeneous points (w = 1) and directions (w = 0), matrix columns.

#include <cmath>

#include "engine/math/check.h"
#include "engine/math/math_util.h"
#include "engine/math/vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  // (v.x, v.y, v.z, w): w = 1 for a point, 0 for a direction.
  static constexpr Vector4 FromXYZ(Vector3 v, float w = 0.0f) { return {v.x, v.y, v.z, w}; }
  // (x, y, z), dropping w (no divide).
  constexpr Vector3 XYZ() const { return {x, y, z}; }

  // Components by index: 0 → x … 3 → w.
  constexpr float& operator[](int i) {
    // A failed check still ends on a real component: -1 becomes 0 and gives x, 7 becomes 3 and
    // gives w.
    if (!ENGINE_CHECK(i >= 0 && i < 4, "the nearest component is used")) i = i < 0 ? 0 : 3;
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  constexpr float operator[](int i) const {
    if (!ENGINE_CHECK(i >= 0 && i < 4, "the nearest component is used")) i = i < 0 ? 0 : 3;
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }

  // w counts too, so the homogeneous point (3, 4, 0, 1) gives 26 rather than 25; take XYZ() first
  // for a spatial length.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Unit vector in the same direction; zero when the magnitude is below 1e-5.
  Vector4 Normalized() const {
    float length = Magnitude();
    // Written out per component because operator/ is declared after the struct and is not visible
    // here. The cut-off also keeps a zero vector from being divided by zero.
    return length < 1e-5f ? Zero() : Vector4{x / length, y / length, z / length, w / length};
  }
  void Normalize() { *this = Normalized(); }

  static constexpr float Dot(Vector4 a, Vector4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static constexpr Vector4 Min(Vector4 a, Vector4 b) {
    // Each component is chosen on its own, so the result may equal neither input. A NaN on either
    // side makes the comparison false and selects b's component.
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z,
            a.w < b.w ? a.w : b.w};
  }
  static constexpr Vector4 Max(Vector4 a, Vector4 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z,
            a.w > b.w ? a.w : b.w};
  }
  static float Distance(Vector4 a, Vector4 b) {
    // A point and a direction with the same x, y and z are 1 apart, since their w values differ.
    return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}.Magnitude();
  }
  // t clamped to [0, 1].
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
    return LerpUnclamped(a, b, math::Clamp01(t));
  }
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    // A t outside [0, 1] extrapolates: from 2 to 6 with t = 1.5 gives 2 + 4 * 1.5 = 8.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
  }
};

constexpr Vector4 operator+(Vector4 a, Vector4 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(Vector4 a, Vector4 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(Vector4 a) {
  return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vector4 operator*(Vector4 a, float s) {
  return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator*(float s, Vector4 a) {
  return a * s;
}
constexpr Vector4 operator/(Vector4 a, float s) {
  return {a.x / s, a.y / s, a.z / s, a.w / s};
}
constexpr Vector4& operator+=(Vector4& a, Vector4 b) {
  return a = a + b;
}
constexpr Vector4& operator-=(Vector4& a, Vector4 b) {
  return a = a - b;
}
constexpr Vector4& operator*=(Vector4& a, float s) {
  return a = a * s;
}
constexpr Vector4& operator/=(Vector4& a, float s) {
  // s is a copy, so v /= v.x divides all four components by the original x even though x itself
  // changes.
  return a = a / s;
}
// Exact comparison; use ApproxEqual for computed values.
constexpr bool operator==(Vector4 a, Vector4 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(Vector4 a, Vector4 b) {
  return !(a == b);
}

// Every component within eps.
inline bool ApproxEqual(Vector4 a, Vector4 b, float eps = 1e-5f) {
  // The tolerance is absolute and does not grow with the values: near 1000 neighbouring floats lie
  // about 6e-5 apart, so the default eps accepts only equal components there. A NaN component
  // fails.
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
         std::fabs(a.z - b.z) <= eps && std::fabs(a.w - b.w) <= eps;
}

}  // namespace engine
