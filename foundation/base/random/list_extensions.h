#pragma once
// Random picks, random subsets and in-place shuffles of lists (std::vector). Every operation
// that draws comes twice: with the engine's shared generator, and with a caller-owned seeded
// generator (`random`) for reproducible sequences.

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/base/random/collection_random.h"

namespace Kavel::Base {

struct ListExtensions {
  // True for a missing list (nullptr) or an empty one.
  template <class T>
  static bool IsNullOrEmpty(const std::vector<T>* list) {
    return !list || list->empty();
  }

  // The item at a uniform index; T{} (absent, zero) when the list is empty.
  template <class T>
  static T GetRandom(const std::vector<T>& list) {
    return detail::GetRandom(std::span<const T>(list), detail::SharedIndexDraw{});
  }
  template <class T, SeededRandom R>
  static T GetRandom(const std::vector<T>& list, R& random) {
    return detail::GetRandom(std::span<const T>(list), detail::SeededIndexDraw<R>{random});
  }

  // `result` as GetRandom; true when the list has at least one item.
  template <class T>
  static bool TryGetRandom(const std::vector<T>& list, T& result) {
    return detail::TryGetRandom(std::span<const T>(list), detail::SharedIndexDraw{}, result);
  }
  template <class T, SeededRandom R>
  static bool TryGetRandom(const std::vector<T>& list, R& random, T& result) {
    return detail::TryGetRandom(std::span<const T>(list), detail::SeededIndexDraw<R>{random},
                                result);
  }

  // A new list of min(count, size) items at distinct positions, in random order: every item
  // gets a random key (a shared value draw, in list order), the items are stably sorted by key
  // and the first `count` are taken. The source is unchanged; count <= 0 gives an empty list
  // and draws nothing.
  template <class T>
  static std::vector<T> GetRandomItems(const std::vector<T>& list, int count) {
    return PickByKeys(list, count, [] { return engine::Random::Value(); });
  }
  // The same with keys drawn as non-negative integers (random.Next()).
  template <class T, SeededRandom R>
  static std::vector<T> GetRandomItems(const std::vector<T>& list, R& random, int count) {
    return PickByKeys(list, count, [&random] { return static_cast<int>(random.Next()); });
  }

  // In place: for each index i from 0 on, swap with a uniform j in [i, count). Every order is
  // equally likely.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    detail::Shuffle(std::span<T>(list), detail::SharedIndexDraw{});
  }
  template <class T, SeededRandom R>
  static void Shuffle(std::vector<T>& list, R& random) {
    detail::Shuffle(std::span<T>(list), detail::SeededIndexDraw<R>{random});
  }

 private:
  template <class T, class DrawKey>
  static std::vector<T> PickByKeys(const std::vector<T>& list, int count, DrawKey drawKey) {
    using Key = decltype(drawKey());
    std::vector<std::pair<Key, size_t>> keyed;
    keyed.reserve(list.size());
    // Every item draws its key, whatever the count: a seeded generator moves on the same way.
    for (size_t i = 0; i < list.size(); ++i) keyed.emplace_back(drawKey(), i);
    if (count <= 0) return {};
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const size_t take = std::min(keyed.size(), static_cast<size_t>(count));
    std::vector<T> result;
    result.reserve(take);
    for (size_t k = 0; k < take; ++k) result.push_back(list[keyed[k].second]);
    return result;
  }
};

}  // namespace Kavel::Base
