#pragma once
// Signs, booleans and ranges from the engine's shared generator (engine::Random: Value() in
// [0, 1] with both ends possible, float Range inclusive). Main thread only.
//
// The decision each helper makes from its draw is a small pure function beside it, so the exact
// boundaries (a value of exactly 0.5) are stated, and testable, apart from the generator.

#include "engine/math/vector3.h"

namespace Kavel::Base {

struct SharedRandomHelper {
  static float Sign();     // 1 or -1, one value draw; 1 when the value is exactly 0.5
  static int SignAsInt();  // the same as an integer
  // One value draw for the sign, then a float in [min, max]; negated when the sign is -1.
  static float SignedRange(float min, float max);
  static bool Bool();  // true when the drawn value is above 0.5; exactly 0.5 gives false
  // Each component a float range draw between the matching components, drawn x, then y, then z.
  static engine::Vector3 Range(const engine::Vector3& min, const engine::Vector3& max);

  static constexpr float SignOfValue(float value) { return value - 0.5f >= 0.0f ? 1.0f : -1.0f; }
  static constexpr bool BoolOfValue(float value) { return value > 0.5f; }
};

}  // namespace Kavel::Base
