#pragma once

// Colour over a normalised time [0, 1], from colour keys (rgb) and alpha keys kept apart, so
// fades and tints can be authored independently.

#include <vector>

#include "engine/math/color.h"

namespace engine {

struct GradientColorKey {
  Color color;  // alpha ignored; alpha comes from the alpha keys
  float time = 0.0f;
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
};

enum class GradientMode {
  Blend,  // linear between neighbouring keys
  Fixed,  // steps: each key's value holds from the previous key's time up to its own
};

class Gradient {
 public:
  std::vector<GradientColorKey> colorKeys;
  std::vector<GradientAlphaKey> alphaKeys;
  GradientMode mode = GradientMode::Blend;

  // Replaces both key lists, sorted by time (stable for equal times).
  void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);

  // Colour at time t. Blend: linear between the keys around t, the end keys' values beyond
  // them. Fixed: the first key whose time is ≥ t, the last key beyond the end. Colour and
  // alpha are looked up separately; missing colour keys read white, missing alpha keys 1.
  // The keys need not be sorted (edits to the public lists are fine); the cost is linear in
  // the key count.
  Color Evaluate(float t) const;
};

}  // namespace engine
