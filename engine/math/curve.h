#pragma once

// Keyframed curve: a value over time through keys, cubic between neighbours. Drives tuning
// tables (build speed per step), animation channels and easing authored as data.

#include <vector>

namespace engine {

// A point of a Curve. Tangents are slopes (value per unit of time) on either side of the key.
// An infinite tangent (either sign) on either side of a segment makes that segment a step
// that holds the left key's value until the right key.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

class Curve {
 public:
  Curve() = default;
  // Keys are sorted by time (stable, so equal times keep their order).
  Curve(std::vector<Keyframe> keys);

  // Adds a key with tangents chosen so the curve passes smoothly without overshooting: the
  // slope of the chord between the neighbours, limited to three times the smaller neighbouring
  // secant, flat when the key is a peak or a valley, and flat at either end of the curve. Only
  // the new key's tangents are set; its neighbours keep theirs. Returns the new key's index, or
  // -1 (curve unchanged) when a key already sits at that time.
  int AddKey(float time, float value);
  // Adds the key as given; index or -1 as above.
  int AddKey(const Keyframe& key);
  // An index out of range is a programmer error (engine/math/check.h): nothing is removed.
  void RemoveKey(int index);
  // Replaces the key at index with key, re-sorting. Returns its new index, or -1 (curve
  // unchanged) when the index is out of range or another key sits at key.time.
  int MoveKey(int index, const Keyframe& key);

  const std::vector<Keyframe>& keys() const { return _keys; }
  int Length() const { return static_cast<int>(_keys.size()); }
  // An index out of range is a programmer error: the nearest key is read (a default key when
  // the curve is empty).
  const Keyframe& operator[](int index) const;

  // Value at time. Between two keys: the cubic Hermite through both values with slopes
  // left.outTangent and right.inTangent. Before the first key and after the last the end
  // values hold. No keys → 0; one key → its value. O(log n) in the key count.
  float Evaluate(float time) const;

  // Sets both tangents of the key at index to (1 - weight) × the average of the slopes of its
  // two neighbouring segments (only one at either end; 0 for a lone key). Weight 0 gives the
  // finite-difference tangent, which keeps the curve smooth through the key; weight 1 makes it
  // flat; weight is clamped to [0, 1]. This is the tension of a Kochanek–Bartels spline.
  void SmoothTangents(int index, float weight);

  // Straight line from (t0, v0) to (t1, v1): both tangents are the line's slope. With
  // t0 == t1 the curve is the single key (t0, v1).
  static Curve Linear(float t0, float v0, float t1, float v1);
  // S-shaped ease: flat tangents at both keys. With t0 == t1 the single key (t0, v1).
  static Curve EaseInOut(float t0, float v0, float t1, float v1);
  // Value v from t0 to t1 (flat keys at both ends).
  static Curve Constant(float t0, float t1, float v);

 private:
  // Index where a key at time belongs (first key with a later time).
  int InsertionIndex(float time) const;
  // Index of a key at exactly time, or -1.
  int FindTime(float time) const;

  std::vector<Keyframe> _keys;
};

}  // namespace engine
