#pragma once
// The shared core of ListExtensions and ArrayExtensions: random picks and shuffles over a span,
// with the index draws supplied by the caller (shared generator or a seeded one).

#include <span>
#include <type_traits>
#include <utility>

#include "engine/core/random.h"
#include "foundation/base/random/system_random.h"

namespace Kavel::Base::detail {

// Index draws from the engine's shared generator: uniform in [min, max).
struct SharedIndexDraw {
  int operator()(int min, int max) const { return engine::Random::Range(min, max); }
};
template <SeededRandom R>
struct SeededIndexDraw {
  R& random;
  int operator()(int min, int max) const { return random.Next(min, max); }
};

template <class T, class Draw>
std::remove_cv_t<T> GetRandom(std::span<T> items, Draw draw) {
  if (items.empty()) return std::remove_cv_t<T>{};
  return items[static_cast<size_t>(draw(0, static_cast<int>(items.size())))];
}

template <class T, class Draw>
bool TryGetRandom(std::span<T> items, Draw draw, std::remove_cv_t<T>& result) {
  result = GetRandom(items, draw);
  return !items.empty();
}

// Forward Fisher–Yates: for each i, swap with a uniform j in [i, count).
template <class T, class Draw>
void Shuffle(std::span<T> items, Draw draw) {
  const int count = static_cast<int>(items.size());
  for (int i = 0; i < count; ++i) {
    const int j = draw(i, count);
    using std::swap;
    swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
  }
}

}  // namespace Kavel::Base::detail
