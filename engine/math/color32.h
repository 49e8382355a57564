#pragma once

// Colour as four 8-bit channels, the layout of textures, vertex colours and read-back pixels.

#include <cstdint>

namespace engine {

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
};

constexpr bool operator==(Color32 p, Color32 q) {
  return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}
constexpr bool operator!=(Color32 p, Color32 q) {
  return !(p == q);
}

}  // namespace engine
