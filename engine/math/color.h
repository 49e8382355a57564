#pragma once

// Colour with float channels, nominally in [0, 1] (values outside are kept, for HDR and maths).
// A default Color is all zeros, alpha included, so a never-written colour reads as such.

#include <cmath>
#include <optional>
#include <string_view>

#include "engine/math/color32.h"
#include "engine/math/math_util.h"

namespace engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color Yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  // All four channels, t clamped to [0, 1].
  static constexpr Color Lerp(Color p, Color q, float t) {
    return LerpUnclamped(p, q, math::Clamp01(t));
  }
  static constexpr Color LerpUnclamped(Color p, Color q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
            p.a + (q.a - p.a) * t};
  }

  // Hue, saturation and value, each in [0, 1] (hue 0 = red, 1/3 = green, 2/3 = blue). A grey
  // has hue 0 and saturation 0. Alpha is ignored.
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);
  // Opaque colour from hue, saturation and value; hue wraps, so 1.25 is 0.25.
  static Color HSVToRGB(float h, float s, float v);

  // Linear channels encoded with the sRGB curve (for display); alpha unchanged.
  Color Gamma() const;
  // sRGB-encoded channels decoded to linear light (for lighting maths); alpha unchanged.
  Color Linear() const;

  // Each channel clamped to [0, 1] and rounded to the nearest of 0..255.
  Color32 ToColor32() const;
  static constexpr Color FromColor32(Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
  }

  // Parses "#RRGGBB" (opaque) or "#RRGGBBAA", either case, the '#' optional. Anything else,
  // including surrounding spaces, is rejected.
  static std::optional<Color> FromHex(std::string_view text);
};

constexpr Color operator+(Color p, Color q) {
  return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a};
}
constexpr Color operator-(Color p, Color q) {
  return {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a};
}
// Channel by channel (tinting).
constexpr Color operator*(Color p, Color q) {
  return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a};
}
constexpr Color operator*(Color p, float s) {
  return {p.r * s, p.g * s, p.b * s, p.a * s};
}
constexpr Color operator*(float s, Color p) {
  return p * s;
}
constexpr Color operator/(Color p, float s) {
  return {p.r / s, p.g / s, p.b / s, p.a / s};
}
// Exact comparison; use ApproxEqual for computed values.
constexpr bool operator==(Color p, Color q) {
  return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}
constexpr bool operator!=(Color p, Color q) {
  return !(p == q);
}

// Every channel within eps.
inline bool ApproxEqual(Color p, Color q, float eps = 1e-5f) {
  return std::fabs(p.r - q.r) <= eps && std::fabs(p.g - q.g) <= eps &&
         std::fabs(p.b - q.b) <= eps && std::fabs(p.a - q.a) <= eps;
}

}  // namespace engine
