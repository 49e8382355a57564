#pragma once
// Feeds the state that decides play into a 64-bit hash, value by value, the same way on every
// machine: numbers as their little-endian bytes, floats by their bits (so 0.1 and the next float
// after it differ; -0 and 0 are one value), texts with their length. Two runs that hash the same
// sequence of values get the same digest.
//
// Types give their part of a world's digest through their reflected description (see
// TypeBuilder::State in reflection.h); engine/core/state_digest.h walks the world.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

class StateHasher {
 public:
  uint64_t value() const { return hash_; }

  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      hash_ ^= p[i];
      hash_ *= 0x100000001b3ull;
    }
  }
  void Add(bool v) { Word(v ? 1u : 0u, 1); }
  // Every whole number as 64 bits, so a count hashes the same where size_t is 32 bits (the web)
  // and where it is 64.
  template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) void Add(I v) {
    if constexpr (std::is_signed_v<I>)
      Word(static_cast<uint64_t>(static_cast<int64_t>(v)), 8);
    else
      Word(static_cast<uint64_t>(v), 8);
  }
  template <class E>
  requires std::is_enum_v<E>
  void Add(E v) { Add(static_cast<std::underlying_type_t<E>>(v)); }
  void Add(float v) {
    if (v == 0) v = 0;  // -0 is 0
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Word(bits, 4);
  }
  void Add(double v) {
    if (v == 0) v = 0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Word(bits, 8);
  }
  void Add(std::string_view s) {
    Word(s.size(), 8);
    Bytes(s.data(), s.size());
  }
  void Add(const std::string& s) { Add(std::string_view(s)); }
  void Add(const char* s) { Add(std::string_view(s)); }
  void Add(Vector2 v) { Floats({v.x, v.y}); }
  void Add(Vector3 v) { Floats({v.x, v.y, v.z}); }
  void Add(Vector4 v) { Floats({v.x, v.y, v.z, v.w}); }
  void Add(Quaternion q) { Floats({q.x, q.y, q.z, q.w}); }
  void Add(Color c) { Floats({c.r, c.g, c.b, c.a}); }
  template <class F>
  void Add(const std::vector<F>& list) {
    Word(list.size(), 8);
    for (const F& item : list) Add(item);
  }

 private:
  void Floats(std::initializer_list<float> values) {
    for (float v : values) Add(v);
  }
  // Little-endian whatever the machine.
  void Word(uint64_t v, size_t bytes) {
    unsigned char b[8];
    for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    Bytes(b, bytes);
  }
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

template <class F>
concept StateHashable = requires(StateHasher& h, const F& f) {
  h.Add(f);
};

}  // namespace engine
