/*
 * Draws numbers, points and rotations from one xorshift state kept in a function-local static. The
 * shapes build on Value and Range, which take their bits from NextBits, so the same starting state
 * and the same order of calls give the same results.
 */
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

#include "engine/math/math_util.h"

namespace engine {
namespace {

Random::State& S() {
  static Random::State state{123456789u, 362436069u, 521288629u, 88675123u};
  return state;
}

}  // namespace

void Random::Seed(uint32_t seed) {
  // Spread the seed over the four words (an LCG, as the classic seeding of this generator).
  State& s = S();
  s.x = seed;
  s.y = s.x * 1812433253u + 1u;
  s.z = s.y * 1812433253u + 1u;
  s.w = s.z * 1812433253u + 1u;
  // An all-zero state would make NextBits return zero forever.
  if ((s.x | s.y | s.z | s.w) == 0) s.w = 1;
}

uint32_t Random::NextBits() {
  State& s = S();
  uint32_t t = s.x ^ (s.x << 11);
  s.x = s.y;
  s.y = s.z;
  s.z = s.w;
  s.w = s.w ^ (s.w >> 19) ^ (t ^ (t >> 8));
  return s.w;
}

float Random::Value() {
  // 23 random bits over 2^23 - 1 steps: both 0 and 1 can come out.
  return static_cast<float>(NextBits() & 0x7FFFFFu) / 8388607.0f;
}

float Random::Range(float min, float max) {
  return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
  // An empty range draws nothing, so the sequence does not advance.
  if (max <= min) return min;
  // The subtraction is done in 64 bits: from -2000000000 to 2000000000 the span is 4000000000, too
  // large for int.
  uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(NextBits() % span));
}

Vector3 Random::OnUnitSphere() {
  float z = Range(-1.0f, 1.0f);
  float angle = Range(0.0f, 2.0f * math::PI);
  // The clamp keeps rounding near the poles from giving a negative root; z = 0.6 gives r = 0.8.
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

Vector3 Random::InsideUnitSphere() {
  // Volume grows with the cube of the radius: a draw of 0.125 gives radius 0.5, whose ball holds
  // an eighth of the volume.
  float radius = std::cbrt(Value());
  return OnUnitSphere() * radius;
}

Vector2 Random::InsideUnitCircle() {
  // Area grows with the square, so 0.25 gives radius 0.5.
  float radius = std::sqrt(Value());
  float angle = Range(0.0f, 2.0f * math::PI);
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

Quaternion Random::Rotation() {
  // Shoemake's method: uniform over the rotation group.
  float u1 = Value(), u2 = Range(0.0f, 2.0f * math::PI), u3 = Range(0.0f, 2.0f * math::PI);
  // The squares of a and b sum to 1, which makes the quaternion unit length.
  float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
  return Quaternion{a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)};
}

Random::State Random::GetState() {
  return S();
}
void Random::SetState(State state) {
  S() = state;
}

}  // namespace engine
