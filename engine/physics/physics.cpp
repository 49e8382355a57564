/*
 * Start-up registration: calling StaticType on each class is enough, so the type info it returns
 * is ignored.
 */
#include "engine/physics/physics.h"

namespace engine {

void RegisterPhysicsTypes() {
  PhysicsSettings::StaticType();
  RigidBody::StaticType();
  Collider::StaticType();
  BoxCollider::StaticType();
  SphereCollider::StaticType();
  CapsuleCollider::StaticType();
  CharacterMover::StaticType();
  RangeSensor::StaticType();
}

}  // namespace engine
