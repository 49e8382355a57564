#pragma once

// Unit quaternion rotations. Angles are in degrees. A default-constructed Quaternion is the
// identity; a value read from zeroed memory is the all-zero quaternion, which rotates nothing
// correctly, so construct rotations through the statics below.

#include <cmath>

#include "engine/math/vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // Rotation by the given angles about the axes, applied Z first, then X, then Y:
  // Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Angles that Euler turns back into this rotation, each in [0, 360). Exact inverse of Euler
  // for pitch (x) in (-90, 90); at ±90 the roll (z) is folded into the yaw and comes out as 0
  // (to rounding).
  Vector3 EulerAngles() const;

  // Rotation by angle degrees about axis (any length; a zero axis gives the identity).
  // Positive angles follow the right-hand rule on the components: AngleAxis(90, Up) turns
  // Forward onto Right, AngleAxis(90, Right) turns Up onto Forward.
  static Quaternion AngleAxis(float angle, Vector3 axis);
  // Angle in [0, 360] and unit axis. The identity reports angle 0 and axis Right.
  void ToAngleAxis(float& angle, Vector3& axis) const;

  // Rotation that turns Forward (+z) onto forward and keeps Up as close to up as possible.
  // A zero forward gives the identity; forward parallel to up falls back to FromToRotation.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
  // Shortest rotation turning the direction from onto the direction to. Opposite directions
  // turn half a circle about some perpendicular axis; a zero vector gives the identity.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // Rotation whose matrix has the given orthonormal columns (the images of Right, Up, Forward).
  static Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward);

  // The undoing rotation (conjugate over the squared norm; zero stays zero).
  static Quaternion Inverse(Quaternion q);
  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Degrees needed to turn a into b, in [0, 180]; q and -q count as the same rotation.
  static float Angle(Quaternion a, Quaternion b);

  // Spherical interpolation along the shorter arc, t clamped to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // Normalised linear blend along the shorter arc, t clamped; cheaper than Slerp, not uniform
  // in speed.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  // Turns from toward to by at most maxDegreesDelta, never past to.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

  // Unit length copy; the identity when the norm is near zero.
  static Quaternion Normalize(Quaternion q);
  Quaternion Normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  float Magnitude() const { return std::sqrt(Dot(*this, *this)); }
};

// Composition: (a * b) rotates by b first, then by a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
constexpr Quaternion& operator*=(Quaternion& a, Quaternion b) {
  return a = a * b;
}

// v rotated by the unit quaternion q.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
  Vector3 axis{q.x, q.y, q.z};
  Vector3 t = Vector3::Cross(axis, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(axis, t);
}

// Exact comparison of the four components; q and -q compare unequal here.
constexpr bool operator==(Quaternion a, Quaternion b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(Quaternion a, Quaternion b) {
  return !(a == b);
}

// Same rotation within eps per component, counting q and -q as equal.
bool ApproxEqual(Quaternion a, Quaternion b, float eps = 1e-5f);

}  // namespace engine
