#include "engine/math/vector3.h"

#include <algorithm>

#include "engine/math/detail/spring.h"

namespace engine {
namespace {

constexpr float NEAR_ZERO_SQR = 1e-15f;

// Some unit vector perpendicular to the unit vector n.
Vector3 AnyPerpendicular(Vector3 n) {
  // Crossing with the axis n is least aligned with keeps the result well conditioned.
  Vector3 other = std::fabs(n.x) < 0.57f ? Vector3::Right() : Vector3::Up();
  return Vector3::Cross(n, other).Normalized();
}

// Unit vector in the plane of the unit vectors a and b, perpendicular to a, on b's side.
Vector3 TurnDirection(Vector3 a, Vector3 b) {
  Vector3 perp = b - a * Vector3::Dot(a, b);
  if (perp.SqrMagnitude() < 1e-12f) return AnyPerpendicular(a);
  return perp.Normalized();
}

// Radians between unit vectors, precise at both ends of the range.
float AngleBetweenUnit(Vector3 a, Vector3 b) {
  return std::atan2(Vector3::Cross(a, b).Magnitude(), Vector3::Dot(a, b));
}

}  // namespace

Vector3 Vector3::Normalized() const {
  float length = Magnitude();
  return length < 1e-5f ? Zero() : *this / length;
}

float Vector3::Distance(Vector3 a, Vector3 b) {
  return (a - b).Magnitude();
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  Vector3 delta = target - current;
  float distance = delta.Magnitude();
  if (distance <= maxDistanceDelta || distance == 0.0f) return target;
  return current + delta * (maxDistanceDelta / distance);
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  float sqr = v.SqrMagnitude();
  if (sqr <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqr));
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  if (from.SqrMagnitude() < NEAR_ZERO_SQR || to.SqrMagnitude() < NEAR_ZERO_SQR) return 0.0f;
  // atan2 is scale-invariant, so the inputs need no normalising.
  return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * math::RAD_TO_DEG;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  float angle = Angle(from, to);
  return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  float sqr = onNormal.SqrMagnitude();
  if (sqr < NEAR_ZERO_SQR) return Zero();
  return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  return v - Project(v, planeNormal);
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
  return SlerpUnclamped(a, b, math::Clamp01(t));
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  float lengthA = a.Magnitude();
  float lengthB = b.Magnitude();
  if (lengthA < 1e-5f || lengthB < 1e-5f) return LerpUnclamped(a, b, t);
  Vector3 dirA = a / lengthA;
  Vector3 dirB = b / lengthB;
  float theta = AngleBetweenUnit(dirA, dirB) * t;
  Vector3 dir = dirA * std::cos(theta) + TurnDirection(dirA, dirB) * std::sin(theta);
  return dir * (lengthA + (lengthB - lengthA) * t);
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  float lengthCurrent = current.Magnitude();
  float lengthTarget = target.Magnitude();
  if (lengthCurrent < 1e-5f || lengthTarget < 1e-5f) {
    return MoveTowards(current, target, maxMagnitudeDelta);
  }
  Vector3 dirCurrent = current / lengthCurrent;
  Vector3 dirTarget = target / lengthTarget;
  float angle = AngleBetweenUnit(dirCurrent, dirTarget);
  // Never past the target, never further away than its opposite.
  float step = std::clamp(maxRadiansDelta, angle - math::PI, angle);
  Vector3 dir = dirCurrent * std::cos(step) + TurnDirection(dirCurrent, dirTarget) * std::sin(step);
  if (step == angle) dir = dirTarget;
  return dir * math::MoveTowards(lengthCurrent, lengthTarget, maxMagnitudeDelta);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  return math::detail::SpringStep(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace engine
