#pragma once

// The critically damped spring behind every SmoothDamp. Private to engine/math.

#include <algorithm>
#include <cmath>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine::math::detail {

inline float SpringDot(float a, float b) {
  return a * b;
}
inline float SpringDot(Vector2 a, Vector2 b) {
  return Vector2::Dot(a, b);
}
inline float SpringDot(Vector3 a, Vector3 b) {
  return Vector3::Dot(a, b);
}
inline float SpringClamp(float v, float maxLength) {
  return std::clamp(v, -maxLength, maxLength);
}
inline Vector2 SpringClamp(Vector2 v, float maxLength) {
  return Vector2::ClampMagnitude(v, maxLength);
}
inline Vector3 SpringClamp(Vector3 v, float maxLength) {
  return Vector3::ClampMagnitude(v, maxLength);
}

// x'' = -ω²x - 2ωx' with ω = 2 / smoothTime, solved in closed form over one step:
//   x(t) = (x0 + (v0 + ωx0)t)e^(-ωt),  v(t) = (v0 - ω(v0 + ωx0)t)e^(-ωt).
// Because the solution is exact, n steps of dt/n land where one step of dt does.
template <typename V>
V SpringStep(V current, V target, V& velocity, float smoothTime, float maxSpeed, float dt) {
  if (!(dt > 0.0f)) return current;
  smoothTime = std::max(1e-4f, smoothTime);
  float omega = 2.0f / smoothTime;
  V goal = target;
  // The speed limit caps how far the spring may be stretched, which caps its pull.
  V offset = SpringClamp(current - target, maxSpeed * smoothTime);
  target = current - offset;

  float decay = std::exp(-omega * dt);
  V drift = (velocity + offset * omega) * dt;
  velocity = (velocity - drift * omega) * decay;
  V result = target + (offset + drift) * decay;

  // A spring launched toward the goal with enough speed would pass it; stop on it instead.
  if (SpringDot(goal - current, result - goal) > 0.0f) {
    result = goal;
    velocity = velocity * 0.0f;
  }
  return result;
}

}  // namespace engine::math::detail
