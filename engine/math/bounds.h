#pragma once

// Axis-aligned box given by its centre and half size. Used for renderer and collider extents,
// camera framing and picking.

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size

  constexpr Bounds() = default;
  // The second argument is the full size, not the extents; brace initialisation included.
  constexpr Bounds(Vector3 center, Vector3 size) : center(center), extents(size * 0.5f) {}
  static constexpr Bounds FromMinMax(Vector3 min, Vector3 max) {
    return Bounds((min + max) * 0.5f, max - min);
  }

  constexpr Vector3 Size() const { return extents * 2.0f; }
  constexpr Vector3 Min() const { return center - extents; }
  constexpr Vector3 Max() const { return center + extents; }
  constexpr void SetMinMax(Vector3 min, Vector3 max) { *this = FromMinMax(min, max); }

  // Grows just enough to hold the point / the other box.
  constexpr void Encapsulate(Vector3 point) {
    SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
  }
  constexpr void Encapsulate(const Bounds& other) {
    SetMinMax(Vector3::Min(Min(), other.Min()), Vector3::Max(Max(), other.Max()));
  }
  // Size grows by amount on every axis (extents by half of it).
  constexpr void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
  constexpr void Expand(Vector3 amount) { extents += amount * 0.5f; }

  // Faces count as inside.
  constexpr bool Contains(Vector3 point) const {
    Vector3 lo = Min(), hi = Max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y &&
           point.z >= lo.z && point.z <= hi.z;
  }
  // True when the boxes overlap or touch.
  constexpr bool Intersects(const Bounds& other) const {
    Vector3 lo = Min(), hi = Max(), otherLo = other.Min(), otherHi = other.Max();
    return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
           lo.z <= otherHi.z && hi.z >= otherLo.z;
  }
  // Nearest point of the box; the point itself when inside.
  constexpr Vector3 ClosestPoint(Vector3 point) const {
    return Vector3::Min(Vector3::Max(point, Min()), Max());
  }
  // Squared distance from the point to the box; 0 inside.
  constexpr float SqrDistance(Vector3 point) const {
    return (ClosestPoint(point) - point).SqrMagnitude();
  }
  // Smallest axis-aligned box holding this box after the affine transform.
  Bounds Transformed(const Matrix4x4& transform) const;
};

constexpr bool operator==(const Bounds& a, const Bounds& b) {
  return a.center == b.center && a.extents == b.extents;
}
constexpr bool operator!=(const Bounds& a, const Bounds& b) {
  return !(a == b);
}

}  // namespace engine
