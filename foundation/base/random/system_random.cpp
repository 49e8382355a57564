/*
 * Advances a 64-bit state by a fixed step and mixes it into output bits, from which the doubles
 * and bounded integers are derived.
 */
#include "foundation/base/random/system_random.h"

#include <random>
#include <stdexcept>
#include <string>

namespace Kavel::Base {

SystemRandom::SystemRandom() {
  std::random_device device;
  state_ = (static_cast<uint64_t>(device()) << 32) ^ device();
}

uint64_t SystemRandom::NextBits() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double SystemRandom::NextDouble() {
  // Keeps 53 bits, which a double holds exactly, so the largest result is 1 - 2^-53.
  return static_cast<double>(NextBits() >> 11) * 0x1.0p-53;
}

int SystemRandom::Next() {
  return Next(0, INT32_MAX);
}

int SystemRandom::Next(int minValue, int maxValue) {
  if (maxValue < minValue)
    throw std::invalid_argument("SystemRandom::Next: maxValue " + std::to_string(maxValue) +
                                " is below minValue " + std::to_string(minValue));
  // Widened first, since INT32_MAX minus INT32_MIN overflows an int, while the result, 4294967295,
  // fits uint32_t.
  const auto range = static_cast<uint32_t>(static_cast<int64_t>(maxValue) - minValue);
  if (range == 0) return minValue;
  // Reject the few lowest draws that would make some results more likely than others.
  const uint32_t threshold = (0u - range) % range;
  // For a range of 10 the threshold is 6: draws 0 to 5 are repeated, leaving 4294967290 values, an
  // exact multiple of 10.
  uint32_t draw;
  do {
    draw = static_cast<uint32_t>(NextBits() >> 32);
  } while (draw < threshold);
  return static_cast<int>(minValue + static_cast<int64_t>(draw % range));
}

}  // namespace Kavel::Base
