#include "engine/physics/rigid_body.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace engine {

RigidBody::~RigidBody() {
  if (record_ && world_) world_->Remove(*this);
}

void RigidBody::OnEnable() { PhysicsWorld::Of(World::Get()).Add(*this); }

void RigidBody::OnDisable() {
  if (record_ && world_) world_->Remove(*this);
}

void RigidBody::SetMass(float mass) {
  mass_ = std::max(mass, 1e-6f);
  if (record_) world_->BodyChanged(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  if (kinematic) velocity_ = angularVelocity_ = Vector3::Zero();
  if (record_) {
    if (kinematic) {
      record_->bt->setLinearVelocity(btVector3(0, 0, 0));
      record_->bt->setAngularVelocity(btVector3(0, 0, 0));
      record_->bt->clearForces();
    }
    world_->BodyChanged(*this);
  }
}

void RigidBody::SetUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  if (record_) world_->BodyChanged(*this);
}

void RigidBody::SetDrag(float drag) {
  drag_ = std::max(drag, 0.0f);
  if (record_) world_->BodyChanged(*this);
}

void RigidBody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(drag, 0.0f);
  if (record_) world_->BodyChanged(*this);
}

void RigidBody::SetDetectCollisions(bool detect) {
  if (detect == detectCollisions_) return;
  detectCollisions_ = detect;
  if (record_) world_->BodyChanged(*this);
}

void RigidBody::SetFreezeRotation(bool freeze) {
  if (freeze == freezeRotation_) return;
  freezeRotation_ = freeze;
  if (record_) world_->BodyChanged(*this);
}

Vector3 RigidBody::velocity() const { return record_ ? FromBt(record_->bt->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(Vector3 v) {
  if (isKinematic_) return;
  if (!record_) {
    velocity_ = v;
    return;
  }
  // Code that sets a velocity every physics step (a walking character) sets the sleeper's own
  // zero velocity while it stands still; that is no disturbance, so the body may sleep on.
  // An awake body is only given the velocity: waking it again would restart its sleep timer
  // every step, and a body steered to a halt would never fall asleep.
  Vector3 current = FromBt(record_->bt->getLinearVelocity());
  bool asleep = !record_->bt->isActive();
  if (asleep && current.x == v.x && current.y == v.y && current.z == v.z) return;
  record_->bt->setLinearVelocity(ToBt(v));
  if (asleep) record_->bt->activate(true);
}

Vector3 RigidBody::angularVelocity() const {
  return record_ ? FromBt(record_->bt->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vector3 w) {
  if (isKinematic_ || freezeRotation_) return;
  if (!record_) {
    angularVelocity_ = w;
    return;
  }
  record_->bt->setAngularVelocity(ToBt(w));
  record_->bt->activate(true);
}

Vector3 RigidBody::position() const {
  return record_ ? FromBt(record_->bt->getWorldTransform().getOrigin()) : transform().position();
}

Quaternion RigidBody::rotation() const {
  return record_ ? FromBt(record_->bt->getWorldTransform().getRotation()) : transform().rotation();
}

Vector3 RigidBody::worldCenterOfMass() const { return position(); }

void RigidBody::AddForce(Vector3 f, ForceMode mode) {
  if (isKinematic_) return;  // nothing pushes a kinematic body
  float mass = std::max(mass_, 1e-6f);
  if (!record_) {
    switch (mode) {
      case ForceMode::Force: pendingForce_ += f; break;
      case ForceMode::Acceleration: pendingForce_ += f * mass; break;
      case ForceMode::Impulse: velocity_ += f / mass; break;
      case ForceMode::VelocityChange: velocity_ += f; break;
    }
    return;
  }
  btRigidBody& bt = *record_->bt;
  switch (mode) {
    case ForceMode::Force: bt.applyCentralForce(ToBt(f)); break;
    case ForceMode::Acceleration: bt.applyCentralForce(ToBt(f * mass)); break;
    case ForceMode::Impulse: bt.setLinearVelocity(bt.getLinearVelocity() + ToBt(f / mass)); break;
    case ForceMode::VelocityChange: bt.setLinearVelocity(bt.getLinearVelocity() + ToBt(f)); break;
  }
  bt.activate(true);
}

void RigidBody::AddTorque(Vector3 t, ForceMode mode) {
  if (isKinematic_ || freezeRotation_) return;
  if (!record_) {
    // Out of the world the inertia is unknown: torques wait as torques, spins apply as spins.
    if (mode == ForceMode::VelocityChange) angularVelocity_ += t;
    else pendingTorque_ += t;
    return;
  }
  btRigidBody& bt = *record_->bt;
  btVector3 torque = ToBt(t);
  switch (mode) {
    case ForceMode::Force: bt.applyTorque(torque); break;
    case ForceMode::Acceleration: bt.applyTorque(bt.getInvInertiaTensorWorld().inverse() * torque); break;
    case ForceMode::Impulse: bt.applyTorqueImpulse(torque); break;
    case ForceMode::VelocityChange: bt.setAngularVelocity(bt.getAngularVelocity() + torque); break;
  }
  bt.activate(true);
}

void RigidBody::MovePosition(Vector3 p) {
  if (!record_) {
    transform().SetPosition(p);
    return;
  }
  if (!record_->movePending) record_->moveRot = rotation();
  record_->movePending = true;
  record_->movePos = p;
}

void RigidBody::MoveRotation(Quaternion r) {
  if (!record_) {
    transform().SetRotation(r);
    return;
  }
  if (!record_->movePending) record_->movePos = position();
  record_->movePending = true;
  record_->moveRot = r;
}

bool RigidBody::IsSleeping() const { return record_ && !record_->bt->isActive(); }

void RigidBody::WakeUp() {
  if (record_) record_->bt->activate(true);
}

}  // namespace engine
