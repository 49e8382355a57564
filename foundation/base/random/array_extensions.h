#pragma once
// Random picks and in-place shuffles of arrays: std::array, built-in arrays and spans over any
// contiguous items. With the engine's shared generator, or a caller-owned seeded one.

#include <array>
#include <cstddef>
#include <span>

#include "foundation/base/random/collection_random.h"

namespace Kavel::Base {

struct ArrayExtensions {
  // The item at a uniform index; T{} when the array is empty.
  template <class T, size_t N>
  static std::remove_cv_t<T> GetRandom(std::span<T, N> items) {
    return detail::GetRandom(std::span<T>(items), detail::SharedIndexDraw{});
  }
  template <class T, size_t N, SeededRandom R>
  static std::remove_cv_t<T> GetRandom(std::span<T, N> items, R& random) {
    return detail::GetRandom(std::span<T>(items), detail::SeededIndexDraw<R>{random});
  }
  template <class T, size_t N>
  static T GetRandom(const std::array<T, N>& items) {
    return GetRandom(std::span<const T, N>(items));
  }
  template <class T, size_t N, SeededRandom R>
  static T GetRandom(const std::array<T, N>& items, R& random) {
    return GetRandom(std::span<const T, N>(items), random);
  }
  template <class T, size_t N>
  static T GetRandom(const T (&items)[N]) {
    return GetRandom(std::span<const T, N>(items));
  }
  template <class T, size_t N, SeededRandom R>
  static T GetRandom(const T (&items)[N], R& random) {
    return GetRandom(std::span<const T, N>(items), random);
  }

  // `result` as GetRandom; true when the array has at least one item.
  template <class T, size_t N>
  static bool TryGetRandom(std::span<T, N> items, std::remove_cv_t<T>& result) {
    return detail::TryGetRandom(std::span<T>(items), detail::SharedIndexDraw{}, result);
  }
  template <class T, size_t N, SeededRandom R>
  static bool TryGetRandom(std::span<T, N> items, R& random, std::remove_cv_t<T>& result) {
    return detail::TryGetRandom(std::span<T>(items), detail::SeededIndexDraw<R>{random}, result);
  }
  template <class T, size_t N>
  static bool TryGetRandom(const std::array<T, N>& items, T& result) {
    return TryGetRandom(std::span<const T, N>(items), result);
  }
  template <class T, size_t N, SeededRandom R>
  static bool TryGetRandom(const std::array<T, N>& items, R& random, T& result) {
    return TryGetRandom(std::span<const T, N>(items), random, result);
  }

  // In place: for each index i from 0 on, swap with a uniform j in [i, count).
  template <class T, size_t N>
  static void Shuffle(std::span<T, N> items) {
    detail::Shuffle(std::span<T>(items), detail::SharedIndexDraw{});
  }
  template <class T, size_t N, SeededRandom R>
  static void Shuffle(std::span<T, N> items, R& random) {
    detail::Shuffle(std::span<T>(items), detail::SeededIndexDraw<R>{random});
  }
  template <class T, size_t N>
  static void Shuffle(std::array<T, N>& items) {
    Shuffle(std::span<T, N>(items));
  }
  template <class T, size_t N, SeededRandom R>
  static void Shuffle(std::array<T, N>& items, R& random) {
    Shuffle(std::span<T, N>(items), random);
  }
  template <class T, size_t N>
  static void Shuffle(T (&items)[N]) {
    Shuffle(std::span<T, N>(items));
  }
  template <class T, size_t N, SeededRandom R>
  static void Shuffle(T (&items)[N], R& random) {
    Shuffle(std::span<T, N>(items), random);
  }
};

}  // namespace Kavel::Base
