#pragma once
// Switches a jointed character between animated (limb bodies kinematic, out of collisions) and
// ragdoll (limb bodies free and colliding). The limbs are collected once, at creation: every
// collider on the object and its active descendants whose own object has a rigid body. Until
// the first switch the bodies keep their authored settings.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace Kavel::Base {

class RagdollController : public engine::Behaviour {
  ENGINE_TYPE(RagdollController, engine::Behaviour)
 public:
  struct RagdollPart {
    engine::Ref<engine::RigidBody> body;
    engine::Ref<engine::Collider> collider;
  };

  bool IsRagdoll() const { return isRagdoll_; }
  const std::vector<RagdollPart>& Parts() const { return parts_; }
  void SetAsAnimated();
  void SetAsRagdoll();
  // The same force, in the same mode, on every limb (kinematic limbs ignore it).
  void AddForce(engine::Vector3 force, engine::ForceMode forceMode);

 protected:
  void OnCreate() override;

 private:
  bool isRagdoll_ = false;
  std::vector<RagdollPart> parts_;
};

}  // namespace Kavel::Base
