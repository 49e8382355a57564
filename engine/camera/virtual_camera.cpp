/*
 * Works out where a virtual camera stands and looks, at most one damped step per frame.
 * UpdateState starts from the camera's own transform, lets the follow target replace the position
 * and the look-at target the rotation, then lets the upright framing, when it applies, replace
 * both. While previousValid_ holds, each goal is eased towards from state_, the pose of the last
 * update; otherwise it is taken at once. The result goes to the transform and to state_, where the
 * next step begins.
 */
#include "engine/camera/virtual_camera.h"

#include <cmath>
#include <string>

#include "engine/camera/camera.h"
#include "engine/camera/framing.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/math_util.h"

namespace engine {
namespace {
// Shared by all virtual cameras and raised before use, so the first activation is number 1 and a
// camera never enabled keeps 0.
uint64_t activations = 0;

// The share of the remaining gap closed in a step: frame-rate independent.
float Closing(float damping, float dt) {
  // Zero or negative damping closes the whole gap and avoids the division. With damping 0.5, one
  // step of 0.5 s leaves e^−1 ≈ 0.37 of the gap; two steps of 0.25 s leave e^−0.5 each, together
  // the same.
  return damping <= 0 ? 1.0f : 1.0f - std::exp(-dt / damping);
}
}  // namespace

void Lens::Describe(StructBuilder<Lens>& s) {
  s.Field("fieldOfView", &Lens::fieldOfView)
      .Range(1, 179)
      .Field("orthographicSize", &Lens::orthographicSize)
      .Range(1e-4, 1e6)
      .Field("nearClip", &Lens::nearClip)
      .Range(1e-4, 1e6)
      .Field("farClip", &Lens::farClip)
      .Range(1e-3, 1e7);
}

// Lens fields are blended one by one, so a field added to Lens must be added here too, or blends
// would show its default.
CameraState CameraState::Blend(const CameraState& a, const CameraState& b, float t) {
  t = math::Clamp01(t);
  CameraState s;
  s.position = Vector3::Lerp(a.position, b.position, t);
  s.rotation = Quaternion::Slerp(a.rotation, b.rotation, t);
  s.lens.fieldOfView = math::Lerp(a.lens.fieldOfView, b.lens.fieldOfView, t);
  s.lens.orthographicSize = math::Lerp(a.lens.orthographicSize, b.lens.orthographicSize, t);
  s.lens.nearClip = math::Lerp(a.lens.nearClip, b.lens.nearClip, t);
  s.lens.farClip = math::Lerp(a.lens.farClip, b.lens.farClip, t);
  return s;
}

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
  t.Field("priority", &VirtualCamera::priority)
      .Field("follow", &VirtualCamera::follow)
      .Field("lookAt", &VirtualCamera::lookAt)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("lookAtOffset", &VirtualCamera::lookAtOffset)
      .Field("followDamping", &VirtualCamera::followDamping)
      .Field("lookAtDamping", &VirtualCamera::lookAtDamping)
      .Field("lens", &VirtualCamera::lens)
      .Field("uprightPitch", &VirtualCamera::uprightPitch)
      .Field("uprightPitchRange", &VirtualCamera::uprightPitchRange)
      .Range(0, 60)
      .Field("uprightFollowShare", &VirtualCamera::uprightFollowShare)
      .Range(0, 1)
      .Field("uprightMinDistance", &VirtualCamera::uprightMinDistance)
      .Range(0, 1e6)
      .Field("uprightFrame", &VirtualCamera::uprightFrame)
      .Field("framingPadding", &VirtualCamera::framingPadding);
}

namespace {
float ScreenAspect() {
  Vector2 screen = Input::ScreenSize();
  if (Camera* c = Camera::Main()) return c->Aspect();
  // A screen height of 0 gives 1, which framing() does not count as upright.
  return screen.y > 0 ? screen.x / screen.y : 1.0f;
}
}  // namespace

bool VirtualCamera::framing() const {
  return !framingParts_.empty() && uprightPitch > 0 && ScreenAspect() < 1.0f;
}

void VirtualCamera::FramedPose(float aspect, Vector3& position, Quaternion& rotation) const {
  FramingSettings settings;
  // Heading from the follow offset (looking against it).
  if (followOffset.x != 0 || followOffset.z != 0)
    settings.heading = std::atan2(-followOffset.x, -followOffset.z) * math::RAD_TO_DEG;
  settings.pitch = uprightPitch;
  settings.pitchRange = uprightPitchRange;
  // The field of view drawn with: the lens's, widened as the main camera widens it.
  float tanV = std::tan(lens.fieldOfView * 0.5f * math::DEG_TO_RAD);
  // The vertical tangent grows until the width covers the minimum angle. At aspect 0.5, a 60
  // degree lens has tanV 0.577 and so 0.289 across; a minimum of 60 raises tanH to 0.577 and tanV
  // to 1.155, about 98 degrees. The cap at 179 keeps the half angle below 90, where the tangent
  // has no finite value.
  if (Camera* c = Camera::Main(); c && c->minHorizontalFieldOfView > 0) {
    float tanH = std::max(tanV * aspect, std::tan(std::min(c->minHorizontalFieldOfView, 179.0f) *
                                                  0.5f * math::DEG_TO_RAD));
    tanV = tanH / aspect;
  }
  settings.tanHalfVertical = tanV;
  settings.aspect = aspect;
  // A frame part that is empty or reaches off the screen leaves nothing sound to fit into: the
  // whole screen then, said once.
  Rect frame = uprightFrame;
  if (frame.width > 0.01f && frame.height > 0.01f && frame.xMin() >= 0 && frame.yMin() >= 0 &&
      frame.xMax() <= 1 && frame.yMax() <= 1) {
    settings.frame = frame;
  } else if (!warnedFrame_) {
    warnedFrame_ = true;
    Log::Warning("virtual camera '" + sceneObject().name() + "': uprightFrame [" +
                 std::to_string(frame.x) + ", " + std::to_string(frame.y) + ", " +
                 std::to_string(frame.width) + ", " + std::to_string(frame.height) +
                 "] is not a part of the screen (x, y, width, height, each within 0..1); the whole "
                 "screen is used");
  }
  settings.minDistance = uprightMinDistance;
  settings.aimShare = uprightFollowShare;
  settings.padding = framingPadding;
  Vector3 aim;
  Transform* l = lookAt.Get();
  if (l) aim = l->position() + lookAtOffset;
  // The pitch search is most of the cost and depends only on the parts and the settings (the
  // screen's shape among them), so it runs again only when those change.
  FramingSettings key = settings;
  // Left out of the key, so that a change of uprightFollowShare alone starts no new search. New
  // parts do not show in the key either; SetFramingParts clears pitchValid_ for them.
  key.aimShare = 0;
  if (!pitchValid_ || !(key == pitchSettings_)) {
    pitch_ = ChoosePitch(framingParts_, settings);
    pitchSettings_ = key;
    pitchValid_ = true;
  }
  FramedView view = FrameBoxesAt(framingParts_, settings, pitch_, l ? &aim : nullptr);
  position = view.position;
  rotation = view.rotation;
}

void VirtualCamera::OnEnable() {
  activation_ = ++activations;
  previousValid_ = false;
  lastFrame_ = UINT64_MAX;
}

void VirtualCamera::UpdateState(float dt) {
  uint64_t frame = Time::FrameCount();
  // A second step in the same frame would apply the damping twice. After InvalidatePreviousState
  // the update runs again even in a frame already done.
  if (frame == lastFrame_ && previousValid_) return;  // once per frame, however many drivers
  lastFrame_ = frame;
  Transform& own = transform();
  Vector3 position = own.position();
  Quaternion rotation = own.rotation();
  if (Transform* f = follow.Get()) {
    Vector3 goal = f->position() + followOffset;
    position =
        previousValid_ ? Vector3::Lerp(state_.position, goal, Closing(followDamping, dt)) : goal;
  }
  if (Transform* l = lookAt.Get()) {
    // Measured from the position just computed, so the camera aims from where it will stand. A
    // target within 1e-6 units gives no usable direction, and the transform's rotation is kept.
    Vector3 direction = l->position() + lookAtOffset - position;
    if (direction.SqrMagnitude() > 1e-12f) {
      Quaternion goal = Quaternion::LookRotation(direction);
      rotation = previousValid_
                     ? Quaternion::Slerp(state_.rotation, goal, Closing(lookAtDamping, dt))
                     : goal;
    }
  }
  // Overrides the follow and look-at results but eases from the same state_, so a screen turned
  // upright moves the view gradually when damping is set.
  if (framing()) {
    Vector3 goalPosition;
    Quaternion goalRotation;
    FramedPose(ScreenAspect(), goalPosition, goalRotation);
    position = previousValid_
                   ? Vector3::Lerp(state_.position, goalPosition, Closing(followDamping, dt))
                   : goalPosition;
    rotation = previousValid_
                   ? Quaternion::Slerp(state_.rotation, goalRotation, Closing(lookAtDamping, dt))
                   : goalRotation;
  }
  state_.position = position;
  state_.rotation = rotation;
  state_.lens = lens;
  own.SetPositionAndRotation(position, rotation);
  previousValid_ = true;
}

}  // namespace engine
