/*
 * Collects the limb bodies once, then flips them all between two physics states and remembers
 * which was requested last.
 */
#include "foundation/base/ragdoll/ragdoll_controller.h"

namespace Kavel::Base {

void RagdollController::OnCreate() {
  parts_.clear();
  for (engine::Collider* c : GetComponentsInChildren<engine::Collider>(false))
    if (auto* body = c->GetComponent<engine::RigidBody>()) parts_.push_back({body, c});
}

void RagdollController::SetAsAnimated() {
  // Get() is tested because a limb's body may have been destroyed since creation; such parts stay
  // listed and are skipped.
  for (auto& p : parts_)
    if (engine::RigidBody* b = p.body.Get()) {
      b->SetKinematic(true);
      b->SetDetectCollisions(false);
    }
  isRagdoll_ = false;
}

void RagdollController::SetAsRagdoll() {
  for (auto& p : parts_)
    if (engine::RigidBody* b = p.body.Get()) {
      b->SetKinematic(false);
      b->SetDetectCollisions(true);
    }
  isRagdoll_ = true;
}

void RagdollController::AddForce(engine::Vector3 force, engine::ForceMode forceMode) {
  for (auto& p : parts_)
    if (engine::RigidBody* b = p.body.Get()) b->AddForce(force, forceMode);
}

}  // namespace Kavel::Base
