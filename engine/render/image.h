#pragma once
// Images in memory: 8-bit RGB or RGBA pixels, rows from the top, as PNG files store them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/color.h"

namespace engine {

enum class PixelFormat { RGB24, RGBA32 };

struct Image {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::RGBA32;
  std::vector<uint8_t> pixels;  // width * height * channels(), top row first

  Image() = default;
  Image(int width, int height, PixelFormat format = PixelFormat::RGBA32);
  int channels() const { return format == PixelFormat::RGB24 ? 3 : 4; }
  bool empty() const { return width <= 0 || height <= 0; }
  // x from the left, y from the top. Alpha reads 1 in RGB images.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // The same picture in the other format (alpha dropped, or set to opaque).
  Image Converted(PixelFormat format) const;
};

// PNG bytes of the image.
std::vector<uint8_t> EncodePng(const Image& image);
// Writes the image as a PNG file; false (with the reason in `error`) when the file cannot be
// written.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);
// Bounds on the PNG files read: longer files and larger pictures are refused before they are
// decoded (a small file can claim a picture that fills the memory).
constexpr size_t MAX_PNG_BYTES = 16u << 20;
constexpr long long MAX_PNG_PIXELS = 4096LL * 4096;  // width × height

// Decodes the bytes of a PNG file as RGBA; nothing (with the reason in `error`) when they are
// not a PNG, cannot be decoded or hold more than MAX_PNG_PIXELS pixels.
std::optional<Image> DecodePng(const std::string& bytes, std::string* error = nullptr);
// Reads a PNG file (a regular file of at most MAX_PNG_BYTES) as RGBA; nothing (with the reason,
// which names the file, in `error`) when it cannot be read or decoded.
std::optional<Image> ReadPng(const std::string& path, std::string* error = nullptr);

}  // namespace engine
