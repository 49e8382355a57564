/*
 * Out-of-line Vector2 operations built on the header's inline arithmetic: limited steps, angles in
 * degrees and damping, the last handed to the same SpringStep that Vector3 uses.
 */
#include "engine/math/vector2.h"

#include "engine/math/detail/spring.h"

namespace engine {

Vector2 Vector2::Normalized() const {
  float length = Magnitude();
  return length < 1e-5f ? Zero() : *this / length;
}

float Vector2::Distance(Vector2 a, Vector2 b) {
  return (a - b).Magnitude();
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  Vector2 delta = target - current;
  float distance = delta.Magnitude();
  // With a negative maxDistanceDelta the first test fails even at the target, so the zero test
  // keeps the division below from producing NaN.
  if (distance <= maxDistanceDelta || distance == 0.0f) return target;
  return current + delta * (maxDistanceDelta / distance);
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  float sqr = v.SqrMagnitude();
  // Comparing squares saves the root for vectors already short enough, zero included. For (3, 4)
  // and maxLength 2, 25 > 4, so the scale is 2 / 5.
  if (sqr <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqr));
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  return std::fabs(SignedAngle(from, to));
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // atan2 of (sin, cos) keeps full precision near 0° and 180°, where acos does not.
  if (from.SqrMagnitude() < 1e-15f || to.SqrMagnitude() < 1e-15f) return 0.0f;
  return std::atan2(Cross(from, to), Dot(from, to)) * math::RAD_TO_DEG;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  return math::detail::SpringStep(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace engine
