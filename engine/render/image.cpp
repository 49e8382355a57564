/*
 * Stores pixels as tightly packed byte rows and moves them to and from PNG through stb. Writing
 * encodes in memory before the file is opened; reading loads the whole file, checks it and decodes
 * to RGBA. Failures travel up as a false or empty result, with a reason if the caller passed an
 * `error` pointer.
 */
#include "engine/render/image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/content.h"

namespace engine {

Image::Image(int w, int h, PixelFormat f) : width(w), height(h), format(f) {
  // Negative sizes count as zero, leaving no pixels. New pixels are all zero bytes: black, and
  // fully transparent in RGBA32.
  pixels.assign(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0) * channels(), 0);
}

Color Image::GetPixel(int x, int y) const {
  // x and y must lie inside the image. In a 4-wide RGBA image, pixel (1, 2) starts at byte (2 * 4
  // + 1) * 4 = 36.
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * channels()];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, channels() == 4 ? p[3] / 255.0f : 1.0f};
}

void Image::SetPixel(int x, int y, Color c) {
  uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * channels()];
  auto byte = [](float v) {
    // Adding 0.5 rounds to the nearest byte instead of down: 0.5 becomes 128, not 127.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  p[0] = byte(c.r);
  p[1] = byte(c.g);
  p[2] = byte(c.b);
  if (channels() == 4) p[3] = byte(c.a);
}

Image Image::Converted(PixelFormat to) const {
  if (to == format) return *this;
  Image out(width, height, to);
  const size_t n = static_cast<size_t>(width) * height;
  // Past the early return exactly one side has alpha. Dropping it does not blend: a transparent
  // red pixel becomes plain red.
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* s = &pixels[i * channels()];
    uint8_t* d = &out.pixels[i * out.channels()];
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    if (out.channels() == 4) d[3] = 255;
  }
  return out;
}

std::vector<uint8_t> EncodePng(const Image& image) {
  std::vector<uint8_t> out;
  if (image.empty()) return out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // stb takes a plain function pointer, so the lambda captures nothing and reaches the
        // output vector through `context`.
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        auto* d = static_cast<uint8_t*>(data);
        bytes->insert(bytes->end(), d, d + size);
      },
      &out, image.width, image.height, image.channels(), image.pixels.data(),
      image.width * image.channels());
  return out;
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
  auto bytes = EncodePng(image);
  // Checked before the file is opened, since opening truncates it: an empty image leaves an
  // existing file untouched.
  if (bytes.empty()) {
    if (error) *error = "the image is empty";
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    if (error) *error = "cannot open " + path + " for writing: " + std::strerror(errno);
    return false;
  }
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

std::optional<Image> DecodePng(const std::string& bytes, std::string* error) {
  static constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return std::nullopt;
  };
  // stb also decodes other formats, so the signature is what limits input to PNG.
  if (bytes.size() < sizeof SIGNATURE || std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE))
    return fail("not a PNG file");
  // stb takes the length as an int.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("the file is too long");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  // Reads only the picture's header, so its size is known before memory is allocated for the
  // pixels.
  if (!stbi_info_from_memory(data, length, &w, &h, &n))
    return fail(std::string("not a readable PNG: ") + stbi_failure_reason());
  // Multiplied as long long because 65536 × 65536 overflows an int. A 5000 × 4000 picture,
  // 20,000,000 pixels, is over the cap of 16,777,216.
  if (static_cast<long long>(w) * h > MAX_PNG_PIXELS)
    return fail("the picture is " + std::to_string(w) + "×" + std::to_string(h) +
                " pixels, over the cap of " + std::to_string(MAX_PNG_PIXELS) + " pixels");
  // The final 4 asks for four channels whatever the file holds, so the buffer matches the RGBA32
  // image copied below.
  unsigned char* pixels = stbi_load_from_memory(data, length, &w, &h, &n, 4);
  if (!pixels) return fail(std::string("not a readable PNG: ") + stbi_failure_reason());
  Image img(w, h, PixelFormat::RGBA32);
  std::memcpy(img.pixels.data(), pixels, img.pixels.size());
  stbi_image_free(pixels);
  return img;
}

std::optional<Image> ReadPng(const std::string& path, std::string* error) {
  std::string bytes, problem;
  bool missing = false;
  std::optional<Image> img;
  // `problem` carries the reason from either step, and the path is put in front of it once.
  if (ReadRegularFile(path, MAX_PNG_BYTES, bytes, problem, missing))
    img = DecodePng(bytes, &problem);
  if (!img && error) *error = path + ": " + problem;
  return img;
}

}  // namespace engine
