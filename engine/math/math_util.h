#pragma once

// Scalar helpers shared by every math type. Angles are in degrees unless a name says radians.

#include <cfloat>
#include <cmath>
#include <limits>

namespace engine::math {

constexpr float PI = 3.14159265358979323846f;
constexpr float DEG_TO_RAD = PI / 180.0f;
constexpr float RAD_TO_DEG = 180.0f / PI;
// Relative tolerance of Approximately; see there for the absolute floor.
constexpr float EPSILON = 1e-6f;
constexpr float FLOAT_MAX = std::numeric_limits<float>::max();

constexpr float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
constexpr int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}

// a..b at t, t clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
constexpr float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
// Where v lies between a and b as a fraction in [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) {
  return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}

// 1 for f >= 0 (zero included), else -1.
constexpr float Sign(float f) {
  return f >= 0.0f ? 1.0f : -1.0f;
}

// Steps current toward target by at most maxDelta without passing it. A negative maxDelta
// moves away.
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// t wrapped into [0, length); length must be positive.
inline float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// t bounced back and forth across [0, length].
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

// Shortest signed turn from angle a to angle b, in degrees, in (-180, 180].
inline float DeltaAngle(float a, float b) {
  float d = Repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
// Blends angles along the shortest turn; t clamped. The result is not wrapped into [0, 360).
inline float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}
// MoveTowards for angles: turns the short way and lands exactly on target (not target ± 360).
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return MoveTowards(current, current + d, maxDelta);
}

// Hermite ease (3t² - 2t³) from `from` to `to`; t clamped.
constexpr float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return from + (to - from) * t;
}

// Moves current toward target like a critically damped spring (ω = 2 / smoothTime): from
// rest it covers about 60% of the distance in smoothTime and 95% in 2.4 × smoothTime.
// `velocity` is the caller's state, carried from call to call. The spring
// is integrated exactly, so splitting a second into more frames gives the same path; only the
// speed limit maxSpeed (units per second) and the no-overshoot guard are applied per call.
// A deltaTime <= 0 returns current and leaves velocity alone. Pass FLOAT_MAX for no speed
// limit. There is deliberately no default frame time: pass the frame's own.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

// True when a and b differ by less than max(1e-6 · max(|a|, |b|), 8 · FLT_EPSILON).
inline bool Approximately(float a, float b) {
  float scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) < std::fmax(EPSILON * scale, FLT_EPSILON * 8.0f);
}

// Nearest integer value, exact halves going to the even neighbour (2.5 → 2, 3.5 → 4,
// -2.5 → -2). Independent of the floating-point rounding mode.
float RoundToEven(float f);
inline int FloorToInt(float f) {
  return static_cast<int>(std::floor(f));
}
inline int CeilToInt(float f) {
  return static_cast<int>(std::ceil(f));
}
inline int RoundToInt(float f) {
  return static_cast<int>(RoundToEven(f));
}

}  // namespace engine::math
