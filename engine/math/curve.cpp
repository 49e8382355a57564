/*
 * Stores keys in time order and blends between the two that surround a requested time. The
 * constructor sorts, and later insertions go through the binary search in InsertionIndex, which
 * Evaluate also relies on, so the order must survive every edit. Adding or moving a key refuses a
 * time that is already taken, but the constructor accepts duplicates, so lookups have to cope with
 * them.
 */
#include "engine/math/curve.h"

#include <algorithm>
#include <cmath>

#include "engine/math/check.h"
#include "engine/math/math_util.h"

namespace engine {
namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) {
  return a.time < b.time;
}

float Secant(const Keyframe& a, const Keyframe& b) {
  float dt = b.time - a.time;
  // Keys built with equal times have no slope between them; 0 avoids dividing by zero.
  return dt != 0.0f ? (b.value - a.value) / dt : 0.0f;
}

}  // namespace

Curve::Curve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
  std::stable_sort(_keys.begin(), _keys.end(), EarlierKey);
}

int Curve::InsertionIndex(float time) const {
  // Lands after all keys at an equal time: for times 0, 1, 1, 2 and time 1 the result is 3, so
  // FindTime reports the last of the equals, 2.
  auto it = std::upper_bound(_keys.begin(), _keys.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  return static_cast<int>(it - _keys.begin());
}

int Curve::FindTime(float time) const {
  int after = InsertionIndex(time);
  return after > 0 && _keys[after - 1].time == time ? after - 1 : -1;
}

int Curve::AddKey(const Keyframe& key) {
  if (FindTime(key.time) >= 0) return -1;
  int index = InsertionIndex(key.time);
  _keys.insert(_keys.begin() + index, key);
  return index;
}

int Curve::AddKey(float time, float value) {
  int index = AddKey(Keyframe{time, value, 0.0f, 0.0f});
  if (index <= 0 || index >= Length() - 1) return index;  // refused, or an end: stays flat
  // These references are taken only after the insertion, which may reallocate the vector.
  const Keyframe& prev = _keys[index - 1];
  const Keyframe& next = _keys[index + 1];
  Keyframe& key = _keys[index];
  float left = Secant(prev, key);
  float right = Secant(key, next);
  float slope = 0.0f;
  if (left * right > 0.0f) {
    // Monotone here: keep the chord's slope, capped where it would make the cubic overshoot a
    // neighbour (the Fritsch–Carlson bound).
    float limit = 3.0f * std::min(std::fabs(left), std::fabs(right));
    // Between (0, 0) and (2, 10), a new key (1, 0.5) has secants 0.5 and 9.5; the chord's slope 5
    // is capped to 1.5.
    slope = std::clamp(Secant(prev, next), -limit, limit);
  }
  key.inTangent = key.outTangent = slope;
  return index;
}

void Curve::RemoveKey(int index) {
  if (!ENGINE_CHECK(index >= 0 && index < Length(), "no key is removed")) return;
  _keys.erase(_keys.begin() + index);
}

int Curve::MoveKey(int index, const Keyframe& key) {
  if (!ENGINE_CHECK(index >= 0 && index < Length(), "no key is moved")) return -1;
  // Tested before the erase, so a refusal leaves the curve intact; the key's own slot does not
  // count as taken.
  int occupant = FindTime(key.time);
  if (occupant >= 0 && occupant != index) return -1;
  _keys.erase(_keys.begin() + index);
  return AddKey(key);
}

const Keyframe& Curve::operator[](int index) const {
  if (!ENGINE_CHECK(index >= 0 && index < Length(), "the nearest key is read")) {
    // Static, so the returned reference stays valid after the call.
    static const Keyframe none{};
    if (_keys.empty()) return none;
    index = std::clamp(index, 0, Length() - 1);
  }
  return _keys[static_cast<std::size_t>(index)];
}

float Curve::Evaluate(float time) const {
  if (_keys.empty()) return 0.0f;
  const Keyframe& first = _keys.front();
  const Keyframe& last = _keys.back();
  if (!(time > first.time)) return first.value;  // also catches NaN
  if (time >= last.time) return last.value;

  int right = InsertionIndex(time);  // in [1, Length() - 1] after the checks above
  const Keyframe& k0 = _keys[right - 1];
  const Keyframe& k1 = _keys[right];
  // Positive even with duplicate times, because k0.time <= time < k1.time.
  float dt = k1.time - k0.time;
  // Slopes are per unit of time; multiplying by dt rescales them to s, which runs from 0 to 1
  // across the segment.
  float m0 = k0.outTangent * dt;
  float m1 = k1.inTangent * dt;
  // An infinite tangent must leave here, since the weights below would turn it into infinity or
  // NaN.
  if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;

  float s = (time - k0.time) / dt;
  float s2 = s * s;
  float s3 = s2 * s;
  // The value weights h00 and h01 sum to 1. With flat tangents from 0 to 1, s = 0.25 gives
  // 0.15625.
  float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h10 = s3 - 2.0f * s2 + s;
  float h01 = -2.0f * s3 + 3.0f * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

void Curve::SmoothTangents(int index, float weight) {
  if (!ENGINE_CHECK(index >= 0 && index < Length(), "no tangent is changed")) return;
  float slope = 0.0f;
  bool hasLeft = index > 0;
  bool hasRight = index < Length() - 1;
  if (hasLeft && hasRight) {
    slope =
        0.5f * (Secant(_keys[index - 1], _keys[index]) + Secant(_keys[index], _keys[index + 1]));
  } else if (hasLeft) {
    slope = Secant(_keys[index - 1], _keys[index]);
  } else if (hasRight) {
    slope = Secant(_keys[index], _keys[index + 1]);
  }
  Keyframe& key = _keys[index];
  // Neighbouring slopes 1 and 3 with weight 0.25 give 0.75 * 2 = 1.5.
  key.inTangent = key.outTangent = (1.0f - math::Clamp01(weight)) * slope;
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return Curve({Keyframe{t0, v1, 0.0f, 0.0f}});
  // The slope is the same with the end points swapped, so t0 > t1 also works once the constructor
  // has sorted the keys.
  float slope = (v1 - v0) / (t1 - t0);
  return Curve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return Curve({Keyframe{t0, v1, 0.0f, 0.0f}});
  return Curve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

Curve Curve::Constant(float t0, float t1, float v) {
  // Equal values with flat tangents make the cubic constant.
  return EaseInOut(t0, v, t1, v);
}

}  // namespace engine
