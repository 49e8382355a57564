/*
 * Computes every easing curve directly from its arguments, with no state kept between calls.
 * EaseValue picks the formula by the enum value; simple curves are written out in place, while
 * bounce, elastic and the higher in-out powers go through helpers. Bounce and elastic are coded in
 * their Out form alone: the In form is its mirror, 1 - Out(1 - t), and the InOut form plays both
 * at half size, joined at t = 0.5.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/math/math_util.h"

namespace engine {
namespace {

constexpr float HALF_PI = math::PI * 0.5f;
constexpr float TWO_PI = math::PI * 2.0f;

// Four parabolas joined at height 1. n is d squared, so the first reaches exactly 1 at t = 1/d;
// the added constants (0.75, 0.9375, 0.984375) are the low points of the later arcs. Changing n, d
// or one offset alone breaks the joins.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
  if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The elastic wave: starts at 0, ends at 1 after oscillating with the given amplitude and
// period (a fraction of the whole tween). Amplitudes below 1 would not reach the ends.
float OutElastic(float t, float amplitude, float period) {
  // The ends are returned outright because the decaying wave is not exactly 1 at t = 1: up to
  // 1/1024 of the amplitude would remain.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (period <= 0) period = DEFAULT_ELASTIC_PERIOD;
  float s;
  // Below 1, asin(1 / amplitude) would be NaN. At exactly 1 the general formula gives the same
  // quarter period as used here.
  if (amplitude < 1) {
    amplitude = 1;
    s = period / 4;
  } else {
    // The shift makes the sine -1 / amplitude at t = 0, so the wave starts at 0. Amplitude 2 with
    // period 0.3 gives s = 0.025.
    s = period / TWO_PI * std::asin(1 / amplitude);
  }
  return amplitude * std::pow(2.0f, -10 * t) * std::sin((t - s) * TWO_PI / period) + 1;
}

// The second half is the first turned about (0.5, 0.5): with p = 3, t = 0.25 gives 0.0625 and t =
// 0.75 gives 0.9375.
float InOutPower(float t, float p) {
  return t < 0.5f ? std::pow(2 * t, p) * 0.5f : 1 - std::pow(2 - 2 * t, p) * 0.5f;
}

}  // namespace

float EaseValue(Ease ease, float t, float k, float period) {
  switch (ease) {
    case Ease::Linear:
    case Ease::Custom:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * HALF_PI);
    case Ease::OutSine:
      return std::sin(t * HALF_PI);
    case Ease::InOutSine:
      return -0.5f * (std::cos(math::PI * t) - 1);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic:
      return InOutPower(t, 3);
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      float u = 1 - t;
      return 1 - u * u * u * u;
    }
    case Ease::InOutQuart:
      return InOutPower(t, 4);
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint: {
      float u = 1 - t;
      return 1 - u * u * u * u * u;
    }
    case Ease::InOutQuint:
      return InOutPower(t, 5);
    case Ease::InExpo:
      // The power alone would give about 0.001 at t = 0, so the start is forced to 0.
      return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
      return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10)
                      : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
    case Ease::InCirc:
      // fmax keeps a t slightly outside the range from making the root NaN.
      return 1 - std::sqrt(std::fmax(0.0f, 1 - t * t));
    case Ease::OutCirc: {
      float u = t - 1;
      return std::sqrt(std::fmax(0.0f, 1 - u * u));
    }
    case Ease::InOutCirc:
      return t < 0.5f ? 0.5f * (1 - std::sqrt(std::fmax(0.0f, 1 - 4 * t * t)))
                      : 0.5f * (std::sqrt(std::fmax(0.0f, 1 - (2 * t - 2) * (2 * t - 2))) + 1);
    case Ease::InBack:
      // Negative while t < k / (k + 1), about 0.63 for the default overshoot; that is the pull
      // back before the start.
      return t * t * ((k + 1) * t - k);
    case Ease::OutBack: {
      float u = t - 1;
      return u * u * ((k + 1) * u + k) + 1;
    }
    case Ease::InOutBack: {
      float s = k * 1.525f;
      if (t < 0.5f) {
        float u = 2 * t;
        return 0.5f * (u * u * ((s + 1) * u - s));
      }
      float u = 2 * t - 2;
      return 0.5f * (u * u * ((s + 1) * u + s) + 2);
    }
    case Ease::InElastic:
      return 1 - OutElastic(1 - t, k, period);
    case Ease::OutElastic:
      return OutElastic(t, k, period);
    case Ease::InOutElastic:
      return t < 0.5f ? 0.5f * (1 - OutElastic(1 - 2 * t, k, period))
                      : 0.5f * OutElastic(2 * t - 1, k, period) + 0.5f;
    case Ease::InBounce:
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * OutBounce(2 * t - 1) + 0.5f;
  }
  // Reached just when `ease` holds none of the listed values; progress then stays linear.
  return t;
}

}  // namespace engine
