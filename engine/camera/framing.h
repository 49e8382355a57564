#pragma once
// Fitting boxes into a perspective view: the pose from which a set of boxes (a level's
// buildings, piles and boards, one box each) fills as much of a screen rectangle as it can while
// every box stays whole inside it. The boxes' corners are what is fitted, so parts far apart
// fit more tightly as their own boxes than as the one box around them all (that box's empty
// near corners would otherwise hold the view back).
//
// The heading is given; the pitch may turn within a range of the preferred one, and the one
// picked is the pitch at which the box covers the largest share of the frame (on a tall screen a
// wide box fills it across whatever the pitch, and looking down more steeply shows its depth
// taller). Among pitches that do about as well, the one nearest the preferred pitch wins, so a
// box that fits either way keeps the authored look. The distance is the least at which the box
// fits; it depends on the box and the screen only, never on where the aim point is.
//
// Where the box leaves room in one direction, the view may slide within that room towards an
// aim point (the player), `aimShare` of the way from the box's own place: the box stays whole in
// the frame wherever the aim point goes.
//
// Cost: 16 corner projections per box and pitch tried, one pitch a degree of the range (at most
// 60 either way; ten boxes and a range of 10: some 3500 projections), and no heap allocation:
// cheap enough for every frame.

#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

struct FramingSettings {
  float heading = 0;             // degrees about the up axis (0 looks along +z)
  float pitch = 60;              // preferred degrees below the horizon
  float pitchRange = 0;          // degrees the pitch may turn either way to fill the frame better
  float tanHalfVertical = 0.5f;  // tan of half the vertical field of view
  float aspect = 1;              // the view's width ÷ height
  Rect frame{0, 0, 1, 1};        // normalised part of the view the box must fit into
  float padding = 0;             // world units added around every box
  float minDistance = 0;         // the view stands at least this far from the boxes' centre
  float aimShare = 0;            // 0: the box's own place in its room, 1: the aim point centred
  bool operator==(const FramingSettings&) const = default;
};

struct FramedView {
  Vector3 position;
  Quaternion rotation;
  float pitch = 0;     // degrees, as picked
  float distance = 0;  // from the centre of all the boxes along the view direction
  Vector2 fill;        // share of the frame's width and height the box covers (1: edge to edge)
};

// The pose that frames every box of `parts` (at least one); `aim` is the point to slide towards
// (null: none). The same as FrameBoxesAt with the pitch ChoosePitch picks.
FramedView FrameBoxes(const std::vector<Bounds>& parts, const FramingSettings& settings,
                      const Vector3* aim = nullptr);
// The two halves of FrameBoxes, for a caller that keeps the pitch while only the aim point moves
// (the pitch depends on the boxes and the settings, never on the aim): the pitch search, and the
// pose at a given pitch (one fit, 16 projections per box).
float ChoosePitch(const std::vector<Bounds>& parts, const FramingSettings& settings);
FramedView FrameBoxesAt(const std::vector<Bounds>& parts, const FramingSettings& settings,
                        float pitch, const Vector3* aim = nullptr);
inline FramedView FrameBox(const Bounds& box, const FramingSettings& settings,
                           const Vector3* aim = nullptr) {
  return FrameBoxes({box}, settings, aim);
}

}  // namespace engine
