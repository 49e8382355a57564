#pragma once
// The engine's one shared random generator (xorshift128), seedable for reproducible runs.
// Main thread only.

#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

class Random {
 public:
  static void Seed(uint32_t seed);
  static float Value();                      // uniform in [0, 1], both ends possible
  static float Range(float min, float max);  // uniform in [min, max], both ends possible
  static int Range(int min, int max);        // uniform in [min, max), min when max <= min
  static Vector3 InsideUnitSphere();
  static Vector2 InsideUnitCircle();
  static Vector3 OnUnitSphere();  // a uniform unit vector
  static Quaternion Rotation();   // a uniform rotation
  static uint32_t NextBits();     // 32 raw bits

  // The generator's whole state, to save and restore around a reproducible section.
  struct State {
    uint32_t x, y, z, w;
  };
  static State GetState();
  static void SetState(State state);
};

}  // namespace engine
