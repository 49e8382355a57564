/*
 * Converts colours between linear light, sRGB, HSV, bytes and hex text. The file-local helpers
 * each handle one channel or one character, and the Color members combine them, keeping alpha out
 * of the sRGB curves. Hex text becomes bytes first, then floats.
 */
#include "engine/math/color.h"

#include <algorithm>

namespace engine {
namespace {

float EncodeSrgb(float linear) {
  // Negative channels take this straight segment too, so std::pow never gets a negative base,
  // which would give NaN.
  if (linear <= 0.0031308f) return linear * 12.92f;
  return 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

float DecodeSrgb(float encoded) {
  if (encoded <= 0.04045f) return encoded / 12.92f;
  return std::pow((encoded + 0.055f) / 1.055f, 2.4f);
}

std::uint8_t ToByte(float channel) {
  // Clamping first keeps the rounded value in 0..255, so the cast cannot wrap: 1.5 becomes 255.
  return static_cast<std::uint8_t>(std::lround(math::Clamp01(channel) * 255.0f));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
  float maxC = std::max({rgb.r, rgb.g, rgb.b});
  float minC = std::min({rgb.r, rgb.g, rgb.b});
  float chroma = maxC - minC;
  v = maxC;
  s = maxC > 0.0f ? chroma / maxC : 0.0f;
  if (chroma <= 0.0f) {
    h = 0.0f;
    return;
  }
  // Position on the hexagon, in sixths of a turn.
  float sector;
  if (maxC == rgb.r) {
    // Negative when blue exceeds green: magenta (1, 0, 1) gives -1, which Repeat below turns into
    // hue 5/6.
    sector = (rgb.g - rgb.b) / chroma;
  } else if (maxC == rgb.g) {
    sector = 2.0f + (rgb.b - rgb.r) / chroma;
  } else {
    sector = 4.0f + (rgb.r - rgb.g) / chroma;
  }
  h = math::Repeat(sector / 6.0f, 1.0f);
  if (h >= 1.0f) h = 0.0f;
}

Color Color::HSVToRGB(float h, float s, float v) {
  float sector = math::Repeat(h, 1.0f) * 6.0f;
  // Each channel is v minus a share of the chroma that depends on its distance to its own hue.
  auto channel = [&](float n) {
    // For hue 1/3, sector is 2 and k is 1, 5 and 3 for red, green and blue; the clamped shares are
    // 1, 0 and 1, so full saturation leaves only green.
    float k = math::Repeat(n + sector, 6.0f);
    return v - v * s * std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
  };
  return {channel(5.0f), channel(3.0f), channel(1.0f), 1.0f};
}

Color Color::Gamma() const {
  return {EncodeSrgb(r), EncodeSrgb(g), EncodeSrgb(b), a};
}

Color Color::Linear() const {
  return {DecodeSrgb(r), DecodeSrgb(g), DecodeSrgb(b), a};
}

Color32 Color::ToColor32() const {
  return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

std::optional<Color> Color::FromHex(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // An even length also keeps text[i + 1] in range below.
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]);
    int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return FromColor32({bytes[0], bytes[1], bytes[2], bytes[3]});
}

}  // namespace engine
