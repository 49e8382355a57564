#pragma once

// 3D vector: positions, directions, scales. The world is y up, +z forward, +x right.

#include <cmath>

#include "engine/math/check.h"
#include "engine/math/math_util.h"
#include "engine/math/vector2.h"

namespace engine {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }

  // (v.x, v.y, z).
  static constexpr Vector3 FromXY(Vector2 v, float z = 0.0f) { return {v.x, v.y, z}; }
  // (x, y), dropping z.
  constexpr Vector2 XY() const { return {x, y}; }

  // Components by index: 0 → x, 1 → y, 2 → z.
  constexpr float& operator[](int i) {
    if (!ENGINE_CHECK(i >= 0 && i < 3, "the nearest component is used")) i = i < 0 ? 0 : 2;
    return i == 0 ? x : (i == 1 ? y : z);
  }
  constexpr float operator[](int i) const {
    if (!ENGINE_CHECK(i >= 0 && i < 3, "the nearest component is used")) i = i < 0 ? 0 : 2;
    return i == 0 ? x : (i == 1 ? y : z);
  }

  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Unit vector in the same direction; zero when the magnitude is below 1e-5.
  Vector3 Normalized() const;
  void Normalize() { *this = Normalized(); }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Right-hand rule on the components: Cross(Right, Up) = Forward.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  static float Distance(Vector3 a, Vector3 b);
  // t clamped to [0, 1].
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, math::Clamp01(t));
  }
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  // Steps toward target by at most maxDistanceDelta without passing it.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  // v shortened to maxLength if longer; direction kept.
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  // Unsigned angle between the two directions in degrees, [0, 180]; 0 when either is near zero.
  static float Angle(Vector3 from, Vector3 to);
  // Angle(from, to), negative when Cross(from, to) points away from axis (a clockwise turn
  // seen from the tip of axis).
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  // Component of v along onNormal (any length); zero when onNormal is near zero.
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  // v minus its component along planeNormal.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  // Mirror of direction off the plane with the given unit normal.
  static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal);
  // Turns a toward b along the great circle while blending the length linearly; t clamped.
  // Opposite directions turn about an arbitrary perpendicular axis.
  static Vector3 Slerp(Vector3 a, Vector3 b, float t);
  static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
  // Turns current toward target by at most maxRadiansDelta and changes its length by at most
  // maxMagnitudeDelta, never passing target. A negative angle turns away (up to the opposite
  // direction). Either vector near zero degrades to MoveTowards.
  static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta);
  // See math::SmoothDamp; velocity is carried by the caller.
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime);
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 a) {
  return {-a.x, -a.y, -a.z};
}
constexpr Vector3 operator*(Vector3 a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator*(float s, Vector3 a) {
  return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator/(Vector3 a, float s) {
  return {a.x / s, a.y / s, a.z / s};
}
constexpr Vector3& operator+=(Vector3& a, Vector3 b) {
  return a = a + b;
}
constexpr Vector3& operator-=(Vector3& a, Vector3 b) {
  return a = a - b;
}
constexpr Vector3& operator*=(Vector3& a, float s) {
  return a = a * s;
}
constexpr Vector3& operator/=(Vector3& a, float s) {
  return a = a / s;
}
// Exact comparison; use ApproxEqual for computed values.
constexpr bool operator==(Vector3 a, Vector3 b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(Vector3 a, Vector3 b) {
  return !(a == b);
}

constexpr Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
  return direction - normal * (2.0f * Dot(normal, direction));
}

// Every component within eps.
inline bool ApproxEqual(Vector3 a, Vector3 b, float eps = 1e-5f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

}  // namespace engine
