#include "engine/camera/framing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/math_util.h"

namespace engine {
namespace {

// One axis of the fit. A point at view depth z (from the boxes' centre) with offset u across that
// axis shows at u' = (u − c) / ((z − cz)·tan) in normalised view units; it is inside the frame's
// edges lo..hi when lo·tan·(z − cz) ≤ u − c ≤ hi·tan·(z − cz). Over all corners that bounds the
// view's own offset c for a given depth cz, and gives the farthest-forward depth at which any
// c still fits.
struct Axis {
  float lo, hi;                       // frame edges, normalised view units (−1..1)
  float tanHalf;                      // tan of half the field of view along this axis
  float far = -1e30f, near = -1e30f;  // max(u − hi·tan·z), max(−u + lo·tan·z)

  void Take(float u, float z) {
    far = std::max(far, u - hi * tanHalf * z);
    near = std::max(near, -u + lo * tanHalf * z);
  }
  float Depth() const { return -(far + near) / ((hi - lo) * tanHalf); }  // the forward-most fit
  float Least(float cz) const { return far + hi * tanHalf * cz; }
  float Most(float cz) const { return -near + lo * tanHalf * cz; }
  // The offset that shows `u` at depth `z` in the middle of the frame.
  float Centring(float u, float z, float cz) const {
    return u - (lo + hi) * 0.5f * tanHalf * (z - cz);
  }
  float Show(float u, float z, float c, float cz) const { return (u - c) / ((z - cz) * tanHalf); }
};

struct Fit {
  float pitch = 0;
  Quaternion rotation;
  Axis x, y;
  float cz = 0;
  Vector2 fill;
};

// Calls `take` with every corner of every part, padded, relative to `centre`.
template <typename Take>
void Corners(const std::vector<Bounds>& parts, Vector3 centre, float padding, Take&& take) {
  for (const Bounds& b : parts) {
    Vector3 e = b.extents + Vector3{padding, padding, padding};
    for (int i = 0; i < 8; ++i)
      take(b.center - centre + Vector3{i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z});
  }
}

Fit FitAt(float pitch, const std::vector<Bounds>& parts, Vector3 centre, const FramingSettings& s) {
  Fit f;
  f.pitch = pitch;
  f.rotation = Quaternion::Euler(pitch, s.heading, 0);
  Quaternion toView = Quaternion::Inverse(f.rotation);
  float tanV = s.tanHalfVertical, tanH = s.tanHalfVertical * s.aspect;
  f.x = {2 * s.frame.xMin() - 1, 2 * s.frame.xMax() - 1, tanH};
  f.y = {2 * s.frame.yMin() - 1, 2 * s.frame.yMax() - 1, tanV};
  Corners(parts, centre, s.padding, [&](Vector3 p) {
    Vector3 v = toView * p;
    f.x.Take(v.x, v.z);
    f.y.Take(v.y, v.z);
  });
  // Never at the boxes themselves, however small they are.
  f.cz = std::min({f.x.Depth(), f.y.Depth(), -s.minDistance, -1e-3f});
  float cx = (f.x.Least(f.cz) + f.x.Most(f.cz)) * 0.5f,
        cy = (f.y.Least(f.cz) + f.y.Most(f.cz)) * 0.5f;
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  Corners(parts, centre, s.padding, [&](Vector3 p) {
    Vector3 v = toView * p;
    float sx = f.x.Show(v.x, v.z, cx, f.cz), sy = f.y.Show(v.y, v.z, cy, f.cz);
    x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
  });
  f.fill = {(x1 - x0) / (f.x.hi - f.x.lo), (y1 - y0) / (f.y.hi - f.y.lo)};
  return f;
}

const std::vector<Bounds>& NotEmpty(const std::vector<Bounds>& parts) {
  static const std::vector<Bounds> nothing{Bounds()};
  return parts.empty() ? nothing : parts;
}
Bounds All(const std::vector<Bounds>& boxes) {
  Bounds all = boxes.front();
  for (const Bounds& b : boxes) all.Encapsulate(b);
  return all;
}
}  // namespace

float ChoosePitch(const std::vector<Bounds>& parts, const FramingSettings& s) {
  const std::vector<Bounds>& boxes = NotEmpty(parts);
  Bounds all = All(boxes);
  // Pitches a degree apart across the range; the best share of the frame, then the nearest to
  // the preferred pitch among those within 2% of it (a flat optimum should not drag the view).
  constexpr int MOST_STEPS = 60;
  float preferred = math::Clamp(s.pitch, 1.0f, 89.0f);
  float range = math::Clamp(s.pitchRange, 0.0f, static_cast<float>(MOST_STEPS));
  int steps = static_cast<int>(std::ceil(range));
  float pitches[2 * MOST_STEPS + 1], shares[2 * MOST_STEPS + 1];
  int count = 0;
  float bestShare = 0;
  for (int i = -steps; i <= steps; ++i) {
    float p =
        steps ? preferred + range * static_cast<float>(i) / static_cast<float>(steps) : preferred;
    if (p < 1 || p > 89) continue;
    Fit fit = FitAt(p, boxes, all.center, s);
    pitches[count] = p;
    shares[count] = fit.fill.x * fit.fill.y;
    bestShare = std::max(bestShare, shares[count++]);
  }
  float pitch = preferred;
  for (int i = 0, chosen = -1; i < count; ++i)
    if (shares[i] >= bestShare * 0.98f &&
        (chosen < 0 || std::abs(pitches[i] - preferred) < std::abs(pitch - preferred)))
      pitch = pitches[chosen = i];
  return pitch;
}

FramedView FrameBoxes(const std::vector<Bounds>& parts, const FramingSettings& s,
                      const Vector3* aim) {
  return FrameBoxesAt(parts, s, ChoosePitch(parts, s), aim);
}

FramedView FrameBoxesAt(const std::vector<Bounds>& parts, const FramingSettings& s, float pitch,
                        const Vector3* aim) {
  const std::vector<Bounds>& boxes = NotEmpty(parts);
  Bounds all = All(boxes);
  const Fit f = FitAt(math::Clamp(pitch, 1.0f, 89.0f), boxes, all.center, s);
  float cx = (f.x.Least(f.cz) + f.x.Most(f.cz)) * 0.5f,
        cy = (f.y.Least(f.cz) + f.y.Most(f.cz)) * 0.5f;
  if (aim) {
    Vector3 a = Quaternion::Inverse(f.rotation) * (*aim - all.center);
    float share = math::Clamp01(s.aimShare);
    cx = math::Clamp(math::Lerp(cx, f.x.Centring(a.x, a.z, f.cz), share), f.x.Least(f.cz),
                     f.x.Most(f.cz));
    cy = math::Clamp(math::Lerp(cy, f.y.Centring(a.y, a.z, f.cz), share), f.y.Least(f.cz),
                     f.y.Most(f.cz));
  }
  FramedView view;
  view.rotation = f.rotation;
  view.position = all.center + f.rotation * Vector3{cx, cy, f.cz};
  view.pitch = f.pitch;
  view.distance = -f.cz;
  view.fill = f.fill;
  return view;
}

}  // namespace engine
