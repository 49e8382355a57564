#pragma once
// Floats, signs and booleans from a caller-owned seeded generator (SystemRandom, or any type
// meeting SeededRandom), so a caller can make the sequence repeat by seeding its generator.

#include <cmath>
#include <limits>

#include "foundation/base/random/system_random.h"

namespace Kavel::Base {

struct SystemRandomExtensions {
  // The next double in [0, 1) as a float. A double just below 1 would round up to 1.0f; it
  // gives the largest float below 1 instead, so the result stays below 1.
  template <SeededRandom R>
  static float NextFloat(R& r) {
    return FloatOfDouble(r.NextDouble());
  }
  // (max - min) * NextFloat(r) + min.
  template <SeededRandom R>
  static float NextFloat(R& r, float min, float max) {
    return (max - min) * NextFloat(r) + min;
  }
  template <SeededRandom R>
  static float NextSign(R& r) {
    return SignOfDouble(r.NextDouble());
  }  // -1 below 0.5, else 1
  template <SeededRandom R>
  static int NextSignAsInt(R& r) {
    return static_cast<int>(NextSign(r));
  }
  template <SeededRandom R>
  static bool NextBool(R& r) {
    return BoolOfDouble(r.NextDouble());
  }  // true from 0.5 up

  static constexpr float SignOfDouble(double d) { return d < 0.5 ? -1.0f : 1.0f; }
  static constexpr bool BoolOfDouble(double d) { return d >= 0.5; }
  static float FloatOfDouble(double d) {
    const float f = static_cast<float>(d);
    return d < 1.0 && f >= 1.0f ? std::nextafter(1.0f, 0.0f) : f;
  }
};

}  // namespace Kavel::Base
