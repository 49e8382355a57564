#pragma once
// Easing: how a tween's progress (0 at its start, 1 at its end) maps onto the change of its
// value. Every curve returns 0 at 0 and 1 at 1; the back and elastic curves overshoot on the
// way, and a custom curve may return anything.

#include <cstdint>
#include <utility>

#include "engine/core/reflection.h"

namespace engine {

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,  // overshoot: how far past the ends (default 1.70158)
  InElastic,
  OutElastic,
  InOutElastic,  // amplitude (≥ 1) and period (fraction of the tween)
  InBounce,
  OutBounce,
  InOutBounce,
  Custom,  // a keyframed curve over 0..1 (see Tween::WithCurve)
};

constexpr float DEFAULT_OVERSHOOT = 1.70158f;
constexpr float DEFAULT_ELASTIC_AMPLITUDE = 1.0f;
constexpr float DEFAULT_ELASTIC_PERIOD = 0.3f;

// Progress t in [0, 1] eased by `ease`. `overshootOrAmplitude` is the back curves' overshoot or
// the elastic curves' amplitude; `period` is used by the elastic curves only. Custom returns t.
float EaseValue(Ease ease, float t, float overshootOrAmplitude = DEFAULT_OVERSHOOT,
                float period = DEFAULT_ELASTIC_PERIOD);

// The same, with the cheap polynomial curves inlined (the default ease among them).
inline float EaseValueInline(Ease ease, float t, float overshootOrAmplitude, float period) {
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    default:
      return EaseValue(ease, t, overshootOrAmplitude, period);
  }
}

template <>
struct EnumNames<Ease> {
  static constexpr std::pair<const char*, Ease> entries[] = {
      {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
      {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
      {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
      {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
      {"OutCubic", Ease::OutCubic},       {"InOutCubic", Ease::InOutCubic},
      {"InQuart", Ease::InQuart},         {"OutQuart", Ease::OutQuart},
      {"InOutQuart", Ease::InOutQuart},   {"InQuint", Ease::InQuint},
      {"OutQuint", Ease::OutQuint},       {"InOutQuint", Ease::InOutQuint},
      {"InExpo", Ease::InExpo},           {"OutExpo", Ease::OutExpo},
      {"InOutExpo", Ease::InOutExpo},     {"InCirc", Ease::InCirc},
      {"OutCirc", Ease::OutCirc},         {"InOutCirc", Ease::InOutCirc},
      {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
      {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
      {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
      {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
      {"InOutBounce", Ease::InOutBounce}, {"Custom", Ease::Custom}};
};

}  // namespace engine
