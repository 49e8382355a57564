#include "engine/math/gradient.h"

#include <algorithm>

namespace engine {
namespace {

// The keys around t by a single scan, so the lists need no particular order. Among keys at
// one time the last listed is `below` and the first listed `above`, so two keys sharing a
// time make a sharp step from the first to the second.
template <typename Key>
struct Bracket {
  const Key* below = nullptr;  // latest key with time <= t
  const Key* above = nullptr;  // earliest key with time >= t
  const Key* first = nullptr;
  const Key* last = nullptr;
};

template <typename Key>
Bracket<Key> FindBracket(const std::vector<Key>& keys, float t) {
  Bracket<Key> b;
  for (const Key& k : keys) {
    if (!b.first || k.time < b.first->time) b.first = &k;
    if (!b.last || k.time > b.last->time) b.last = &k;
    if (k.time <= t && (!b.below || k.time >= b.below->time)) b.below = &k;
    if (k.time >= t && (!b.above || k.time < b.above->time)) b.above = &k;
  }
  return b;
}

// Evaluates one channel set; Value(key) reads what is blended, Mix blends two values.
template <typename Key, typename Value, typename Get, typename Mix>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value none, Get get,
             Mix mix) {
  if (keys.empty()) return none;
  Bracket<Key> b = FindBracket(keys, t);
  if (!b.above) return get(*b.last);  // past the end (or t is NaN)
  if (mode == GradientMode::Fixed || !b.below) return get(*b.above);
  if (b.above->time == b.below->time) return get(*b.below);
  float f = (t - b.below->time) / (b.above->time - b.below->time);
  return mix(get(*b.below), get(*b.above), f);
}

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
  std::stable_sort(colors.begin(), colors.end(), byTime);
  std::stable_sort(alphas.begin(), alphas.end(), byTime);
  colorKeys = std::move(colors);
  alphaKeys = std::move(alphas);
}

Color Gradient::Evaluate(float t) const {
  Color rgb = Sample(
      colorKeys, t, mode, Color::White(), [](const GradientColorKey& k) { return k.color; },
      [](Color p, Color q, float f) { return Color::LerpUnclamped(p, q, f); });
  float alpha = Sample(
      alphaKeys, t, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
      [](float p, float q, float f) { return p + (q - p) * f; });
  return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace engine
