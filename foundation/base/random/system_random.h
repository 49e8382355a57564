#pragma once
// A caller-owned, seeded random generator, for sequences that must repeat exactly (the engine's
// shared generator serves everything else). SplitMix64 underneath: one 64-bit word of state,
// every seed valid, the same sequence on every platform.

#include <concepts>
#include <cstdint>

namespace Kavel::Base {

class SystemRandom {
 public:
  explicit SystemRandom(uint64_t seed) : state_(seed) {}
  SystemRandom();  // seeded from the platform's entropy source

  double NextDouble();  // uniform in [0, 1), 53 random bits
  int Next();           // uniform in [0, INT32_MAX): non-negative, below the largest int32
  // Uniform in [minValue, maxValue); minValue when the two are equal. Throws
  // std::invalid_argument when maxValue < minValue.
  int Next(int minValue, int maxValue);
  uint64_t NextBits();  // 64 raw bits

 private:
  uint64_t state_;
};

// What the random helpers need from a caller-owned generator. SystemRandom is the one the
// library ships; tests pass generators that replay chosen draws.
template <class R>
concept SeededRandom = requires(R& r, int a, int b) {
  { r.NextDouble() } -> std::convertible_to<double>;
  { r.Next() } -> std::convertible_to<int>;
  { r.Next(a, b) } -> std::convertible_to<int>;
};

}  // namespace Kavel::Base
