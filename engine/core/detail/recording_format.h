#pragma once
// Internal to engine/core: the recording file's format, shared by the writer (recording_writer.cpp)
// and the reader (recording_reader.cpp). A file is MAGIC, the header (its length, then its JSON
// text), the frame records, the end marker with the frame count, and a checksum of all before it.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "engine/core/input.h"
#include "engine/core/recording.h"

namespace engine::detail {

inline constexpr char MAGIC[] = "bricktown-recording\n";
inline constexpr size_t MAGIC_SIZE = sizeof(MAGIC) - 1;
inline constexpr size_t CHECKSUM_SIZE = 8;
inline constexpr int MAX_HEADER_DEPTH = 8;

// What a frame record carries besides its flags byte.
enum FrameFlags : uint8_t {
  HAS_FRAME_TIME = 0x01,
  HAS_SCREEN_SIZE = 0x02,
  HAS_PAUSES = 0x04,
  HAS_EVENTS = 0x08,
  END_OF_FRAMES = 0x80,
};
// An event's tag byte: the kind in the low two bits, then these.
inline constexpr uint8_t EVENT_DOWN = 0x04;
inline constexpr uint8_t EVENT_SAME_POSITION = 0x08;  // where the same pointer or finger last was

inline void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

inline void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

inline void PutFloat(std::string& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  PutU32(out, bits);
}

inline uint64_t ZigZag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t UnZigZag(uint64_t v) {
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// The bounds of recording.h, as the writer and the reader check them.
inline bool FrameTimeInBounds(float t) {
  return std::isfinite(t) && t >= 0 && t <= MAX_RECORDED_FRAME_TIME;
}
inline bool ScreenSideInBounds(float side) {
  return std::isfinite(side) && side >= 1 && side <= MAX_RECORDED_SCREEN_SIDE &&
         std::trunc(side) == side;
}
// A float for a message, in as few digits as tell it: "0.0166667", "1e+30", "-1", "nan".
inline std::string NumberText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

inline bool SameBits(Vector2 a, Vector2 b) {
  return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0;
}

// Where each pointer and finger last was, so a held finger costs no position.
struct LastPositions {
  std::optional<Vector2> pointer;
  std::map<int, Vector2> touches;
  std::optional<Vector2>* Find(const Input::RawEvent& e, std::optional<Vector2>& scratch) {
    if (e.kind == Input::RawEvent::PointerEvent) return &pointer;
    auto it = touches.find(e.id);
    scratch = it == touches.end() ? std::nullopt : std::optional<Vector2>(it->second);
    return &scratch;
  }
  void Set(const Input::RawEvent& e) {
    if (e.kind == Input::RawEvent::PointerEvent)
      pointer = e.position;
    else
      touches[e.id] = e.position;
  }
};

// Reads the bytes of a recording, failing with the place it stopped.
class Reader {
 public:
  Reader(const std::string& bytes, size_t begin, size_t end)
      : bytes_(bytes), at_(begin), end_(end) {}
  size_t at() const { return at_; }
  bool atEnd() const { return at_ >= end_; }
  size_t remaining() const { return end_ - at_; }
  uint8_t Byte(const char* what) {
    if (at_ >= end_) Fail(std::string("it ends inside ") + what);
    return static_cast<uint8_t>(bytes_[at_++]);
  }
  uint64_t Varint(const char* what) {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = Byte(what);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    Fail(std::string("a number too long in ") + what);
  }
  float Float(const char* what) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(Byte(what)) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) Fail(std::string(what) + " is not a finite number");
    return f;
  }
  std::string Bytes(size_t n, const char* what) {
    if (n > end_ - at_) Fail(std::string("it ends inside ") + what);
    std::string s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }
  [[noreturn]] void Fail(const std::string& why) const {
    throw RecordingError("it is damaged at byte " + std::to_string(at_) + ": " + why);
  }

 private:
  const std::string& bytes_;
  size_t at_, end_;
};

// The header as the file holds it (JSON text), and back; a header that cannot be used throws
// RecordingError with the reason.
std::string HeaderText(const RecordingHeader& header);
RecordingHeader HeaderFromText(const std::string& text);

}  // namespace engine::detail
