/*
 * Turns draws from the shared generator into signs, booleans, signed floats and vectors.
 */
#include "foundation/base/random/shared_random_helper.h"

#include "engine/core/random.h"

namespace Kavel::Base {

float SharedRandomHelper::Sign() {
  return SignOfValue(engine::Random::Value());
}

int SharedRandomHelper::SignAsInt() {
  return static_cast<int>(Sign());
}

float SharedRandomHelper::SignedRange(float min, float max) {
  // A single product expression would leave the order of the two draws unspecified. With a value
  // of 0.3 and a range draw of 4, the result is -4.
  const float sign = Sign();  // drawn before the range
  return sign * engine::Random::Range(min, max);
}

bool SharedRandomHelper::Bool() {
  return BoolOfValue(engine::Random::Value());
}

engine::Vector3 SharedRandomHelper::Range(const engine::Vector3& min, const engine::Vector3& max) {
  engine::Vector3 v;
  v.x = engine::Random::Range(min.x, max.x);
  v.y = engine::Random::Range(min.y, max.y);
  v.z = engine::Random::Range(min.z, max.z);
  return v;
}

}  // namespace Kavel::Base
