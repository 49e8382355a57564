#include "engine/camera/virtual_camera.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/math/math_util.h"

namespace engine {
namespace {
uint64_t activations = 0;

// The share of the remaining gap closed in a step: frame-rate independent.
float Closing(float damping, float dt) { return damping <= 0 ? 1.0f : 1.0f - std::exp(-dt / damping); }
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
      .Field("uprightFollowShare", &VirtualCamera::uprightFollowShare)
      .Field("framingPadding", &VirtualCamera::framingPadding);
}

namespace {
float ScreenAspect() {
  Vector2 screen = Input::ScreenSize();
  if (Camera* c = Camera::Main()) return c->Aspect();
  return screen.y > 0 ? screen.x / screen.y : 1.0f;
}
}  // namespace

bool VirtualCamera::framing() const { return hasFramingBox_ && uprightPitch > 0 && ScreenAspect() < 1.0f; }

void VirtualCamera::FramedPose(float aspect, Vector3& position, Quaternion& rotation) const {
  // Heading from the follow offset (looking against it), pitch as authored.
  float heading = std::atan2(-followOffset.x, -followOffset.z) * math::RAD_TO_DEG;
  if (followOffset.x == 0 && followOffset.z == 0) heading = 0;
  rotation = Quaternion::Euler(uprightPitch, heading, 0);
  Vector3 centre = framingBox_.center;
  if (Transform* l = lookAt.Get())
    centre = Vector3::Lerp(centre, l->position() + lookAtOffset, math::Clamp01(uprightFollowShare));
  // The field of view drawn with: the lens's, widened as the main camera widens it.
  float tanV = std::tan(lens.fieldOfView * 0.5f * math::DEG_TO_RAD);
  float tanH = tanV * aspect;
  if (Camera* c = Camera::Main(); c && c->minHorizontalFieldOfView > 0) {
    tanH = std::max(tanH, std::tan(std::min(c->minHorizontalFieldOfView, 179.0f) * 0.5f * math::DEG_TO_RAD));
    tanV = tanH / aspect;
  }
  Quaternion toView = Quaternion::Inverse(rotation);
  Vector3 e = framingBox_.extents + Vector3{framingPadding, framingPadding, framingPadding};
  float distance = followOffset.Magnitude();
  for (int i = 0; i < 8; ++i) {
    Vector3 corner = framingBox_.center + Vector3{i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z};
    Vector3 v = toView * (corner - centre);  // x right, y up, z forward of the look point
    distance = std::max({distance, std::abs(v.x) / tanH - v.z, std::abs(v.y) / tanV - v.z});
  }
  position = centre - rotation * Vector3::Forward() * distance;
}

void VirtualCamera::OnEnable() {
  activation_ = ++activations;
  previousValid_ = false;
  lastFrame_ = UINT64_MAX;
}

void VirtualCamera::UpdateState(float dt) {
  uint64_t frame = Time::FrameCount();
  if (frame == lastFrame_ && previousValid_) return;  // once per frame, however many drivers
  lastFrame_ = frame;
  Transform& own = transform();
  Vector3 position = own.position();
  Quaternion rotation = own.rotation();
  if (Transform* f = follow.Get()) {
    Vector3 goal = f->position() + followOffset;
    position = previousValid_ ? Vector3::Lerp(state_.position, goal, Closing(followDamping, dt)) : goal;
  }
  if (Transform* l = lookAt.Get()) {
    Vector3 direction = l->position() + lookAtOffset - position;
    if (direction.SqrMagnitude() > 1e-12f) {
      Quaternion goal = Quaternion::LookRotation(direction);
      rotation = previousValid_ ? Quaternion::Slerp(state_.rotation, goal, Closing(lookAtDamping, dt)) : goal;
    }
  }
  if (framing()) {
    Vector3 goalPosition;
    Quaternion goalRotation;
    FramedPose(ScreenAspect(), goalPosition, goalRotation);
    position = previousValid_ ? Vector3::Lerp(state_.position, goalPosition, Closing(followDamping, dt)) : goalPosition;
    rotation = previousValid_ ? Quaternion::Slerp(state_.rotation, goalRotation, Closing(lookAtDamping, dt)) : goalRotation;
  }
  state_.position = position;
  state_.rotation = rotation;
  state_.lens = lens;
  own.SetPositionAndRotation(position, rotation);
  previousValid_ = true;
}

}  // namespace engine
