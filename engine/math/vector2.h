#pragma once

// 2D vector: screen and UI positions, texture coordinates, stick input.

#include <cmath>

#include "engine/math/check.h"
#include "engine/math/math_util.h"

namespace engine {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 One() { return {1.0f, 1.0f}; }
  static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

  // Components by index: 0 → x, 1 → y.
  constexpr float& operator[](int i) {
    if (!ENGINE_CHECK(i >= 0 && i < 2, "the nearest component is used")) i = i < 0 ? 0 : 1;
    return i == 0 ? x : y;
  }
  constexpr float operator[](int i) const {
    if (!ENGINE_CHECK(i >= 0 && i < 2, "the nearest component is used")) i = i < 0 ? 0 : 1;
    return i == 0 ? x : y;
  }

  constexpr float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Unit vector in the same direction; zero when the magnitude is below 1e-5.
  Vector2 Normalized() const;
  void Normalize() { *this = Normalized(); }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  // z of the 3D cross product: positive when b lies counter-clockwise of a.
  static constexpr float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(Vector2 a, Vector2 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
  // a rotated a quarter turn counter-clockwise.
  static constexpr Vector2 Perpendicular(Vector2 a) { return {-a.y, a.x}; }
  static float Distance(Vector2 a, Vector2 b);
  // t clamped to [0, 1].
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return LerpUnclamped(a, b, math::Clamp01(t));
  }
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  // Steps toward target by at most maxDistanceDelta without passing it.
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  // v shortened to maxLength if longer; direction kept.
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  // Unsigned angle between the two directions in degrees, [0, 180]; 0 when either is near zero.
  static float Angle(Vector2 from, Vector2 to);
  // Angle from `from` to `to`, positive counter-clockwise, in degrees [-180, 180].
  static float SignedAngle(Vector2 from, Vector2 to);
  // Mirror of direction about the line with the given unit normal.
  static constexpr Vector2 Reflect(Vector2 direction, Vector2 normal);
  // See math::SmoothDamp; velocity is carried by the caller.
  static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                            float maxSpeed, float deltaTime);
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) {
  return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
  return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 a) {
  return {-a.x, -a.y};
}
constexpr Vector2 operator*(Vector2 a, float s) {
  return {a.x * s, a.y * s};
}
constexpr Vector2 operator*(float s, Vector2 a) {
  return {a.x * s, a.y * s};
}
constexpr Vector2 operator/(Vector2 a, float s) {
  return {a.x / s, a.y / s};
}
constexpr Vector2& operator+=(Vector2& a, Vector2 b) {
  return a = a + b;
}
constexpr Vector2& operator-=(Vector2& a, Vector2 b) {
  return a = a - b;
}
constexpr Vector2& operator*=(Vector2& a, float s) {
  return a = a * s;
}
constexpr Vector2& operator/=(Vector2& a, float s) {
  return a = a / s;
}
// Exact comparison; use ApproxEqual for computed values.
constexpr bool operator==(Vector2 a, Vector2 b) {
  return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(Vector2 a, Vector2 b) {
  return !(a == b);
}

constexpr Vector2 Vector2::Reflect(Vector2 direction, Vector2 normal) {
  return direction - normal * (2.0f * Dot(normal, direction));
}

// Every component within eps.
inline bool ApproxEqual(Vector2 a, Vector2 b, float eps = 1e-5f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

}  // namespace engine
