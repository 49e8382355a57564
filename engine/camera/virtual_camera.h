#pragma once
// Virtual cameras: poses a real camera can be shown from. Each one is live while its object is
// active and it is enabled; the camera driver (camera_driver.h) shows the live one with the
// highest priority (among equals, the one activated last) and blends when that changes.
//
// A virtual camera follows a target (its position plus `followOffset`, in world axes) and looks
// at another (its position plus `lookAtOffset`); without targets it keeps its own transform's
// pose. Damping is a time constant in seconds: the gap to the goal shrinks by e^(−dt/damping)
// per step, so the path does not depend on the frame rate. It moves its own transform to the
// pose it computes, so its object shows where it is.
//
// Upright screens (taller than wide) see little across, so a camera that follows a player from
// behind shows a strip of the world and a lot of sky. Given a framing box (SetFramingBox: what
// must stay in view, e.g. a level's buildings, piles and boards), a camera with `uprightPitch`
// above 0 frames it on such screens instead (framing.h): keeping its usual heading, it looks
// down at `uprightPitch` degrees or, within `uprightPitchRange` of that, at the pitch that lets
// the box, padded by `framingPadding`, fill the most of `uprightFrame` (the part of the screen
// left to the level: the rest holds the heads-up display); it stands just far enough back that
// the box is whole in that part, never nearer than `uprightMinDistance` to the box's centre.
// Where the box leaves room on screen, the view slides `uprightFollowShare` of the way towards
// centring its look-at target. Wide screens keep the usual follow.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/camera/framing.h"
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"

namespace engine {

struct Lens {
  float fieldOfView = 60;  // vertical, degrees
  float orthographicSize = 5;
  float nearClip = 0.1f;
  float farClip = 500;
  static void Describe(StructBuilder<Lens>& s);
};

struct CameraState {
  Vector3 position;
  Quaternion rotation;
  Lens lens;
  static CameraState Blend(const CameraState& a, const CameraState& b, float t);  // t in [0, 1]
};

class VirtualCamera : public Behaviour {
  ENGINE_TYPE(VirtualCamera, Behaviour)
 public:
  static void Describe(TypeBuilder<VirtualCamera>& t);

  // Authored.
  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  Vector3 followOffset;
  Vector3 lookAtOffset;
  float followDamping = 0;  // seconds; 0 sticks to the target
  float lookAtDamping = 0;
  Lens lens;
  float uprightPitch = 0;           // degrees below the horizon on upright screens; 0: no framing
  float uprightPitchRange = 0;      // degrees the pitch may turn either way to fill the frame
  float uprightFollowShare = 0.3f;  // 0: the box stays centred, 1: as near the target as it can
  float uprightMinDistance = 0;     // world units from the box's centre
  Rect uprightFrame{0, 0, 1, 1};    // normalised part of the screen the box is fitted into
  float framingPadding = 0.5f;      // world units around the box

  // What must stay in view on upright screens (world space): one box, or the boxes of its
  // parts (each whole in view; parts far apart frame tighter as boxes of their own than as the
  // one box around them). An empty list, like ClearFramingBox, ends the framing.
  void SetFramingBox(const Bounds& box) { SetFramingParts({box}); }
  void SetFramingParts(std::vector<Bounds> parts) {
    framingParts_ = std::move(parts);
    pitchValid_ = false;
  }
  void ClearFramingBox() { SetFramingParts({}); }
  bool framing() const;  // the framing applies now (upright screen, a box, uprightPitch > 0)

  const CameraState& state() const { return state_; }
  // The next update places it without damping, as if it had no earlier pose.
  void InvalidatePreviousState() { previousValid_ = false; }
  bool previousStateValid() const { return previousValid_; }
  uint64_t activationOrder() const { return activation_; }

  // Computes the pose for a step of `deltaTime` seconds (done by the driver, once per frame).
  void UpdateState(float deltaTime);

 protected:
  void OnEnable() override;

 private:
  // The pose that frames the box, for a screen of `aspect` (width ÷ height).
  void FramedPose(float aspect, Vector3& position, Quaternion& rotation) const;

  CameraState state_;
  std::vector<Bounds> framingParts_;
  mutable bool warnedFrame_ = false;  // a bad uprightFrame is reported once
  // The pitch for the parts and settings it was chosen with: chosen again when either changes.
  mutable FramingSettings pitchSettings_;
  mutable float pitch_ = 0;
  mutable bool pitchValid_ = false;
  bool previousValid_ = false;
  uint64_t activation_ = 0;
  uint64_t lastFrame_ = UINT64_MAX;
};

}  // namespace engine
