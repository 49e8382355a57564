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

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

struct Lens {
  float fieldOfView = 60;       // vertical, degrees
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
  CameraState state_;
  bool previousValid_ = false;
  uint64_t activation_ = 0;
  uint64_t lastFrame_ = UINT64_MAX;
};

}  // namespace engine
