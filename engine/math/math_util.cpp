/*
 * Implements two scalar helpers: SmoothDamp forwards to the shared spring step, RoundToEven builds
 * ties-to-even from floor.
 */
#include "engine/math/math_util.h"

#include "engine/math/detail/spring.h"

namespace engine::math {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  return detail::SpringStep(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

float RoundToEven(float f) {
  float lower = std::floor(f);
  float fraction = f - lower;
  if (fraction < 0.5f) return lower;
  if (fraction > 0.5f) return lower + 1.0f;
  // Exact half: -2.5 has lower -3, whose fmod is -1, so -2 is returned.
  return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

}  // namespace engine::math
