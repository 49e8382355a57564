#include "engine/camera/virtual_camera.h"

#include <cmath>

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
      .Field("lens", &VirtualCamera::lens);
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
  state_.position = position;
  state_.rotation = rotation;
  state_.lens = lens;
  own.SetPositionAndRotation(position, rotation);
  previousValid_ = true;
}

}  // namespace engine
