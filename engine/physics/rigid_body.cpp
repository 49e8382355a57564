#include "engine/physics/rigid_body.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/detail/physics_internal.h"
#include "engine/physics/detail/physics_world_state.h"
#include "engine/physics/physics_world.h"

namespace engine {

// A body that joined since the last step has no Bullet body yet (it gets one with all its
// colliders before the next step or query): until then it keeps velocities and forces as a
// body out of the world does.
btRigidBody* RigidBody::Bullet() const {
  return record_ ? record_->bt.get() : nullptr;
}

void RigidBody::Woken() const {
  world_->s_->woken = true;
}

RigidBody::~RigidBody() {
  if (record_ && world_) world_->Remove(*this);
}

void RigidBody::OnEnable() {
  PhysicsWorld::Of(World::Get()).Add(*this);
}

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
  if (btRigidBody* bt = Bullet(); bt && kinematic) {
    bt->setLinearVelocity(btVector3(0, 0, 0));
    bt->setAngularVelocity(btVector3(0, 0, 0));
    bt->clearForces();
  }
  if (record_) world_->BodyChanged(*this);
}

void RigidBody::SetUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  if (record_) world_->BodyChanged(*this);
}

void RigidBody::SetMaxAngularSpeed(float speed) {
  maxAngularSpeed_ = std::max(speed, 0.0f);
  if (record_) record_->spinLimit = maxAngularSpeed_;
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

Vector3 RigidBody::velocity() const {
  const btRigidBody* bt = Bullet();
  return bt ? FromBt(bt->getLinearVelocity()) : velocity_;
}

void RigidBody::SetVelocity(Vector3 v) {
  if (isKinematic_) return;
  btRigidBody* bt = Bullet();
  if (!bt) {
    velocity_ = v;
    return;
  }
  // Code that sets a velocity every physics step (a walking character) sets the sleeper's own
  // zero velocity while it stands still; that is no disturbance, so the body may sleep on.
  // An awake body is only given the velocity: waking it again would restart its sleep timer
  // every step, and a body steered to a halt would never fall asleep.
  Vector3 current = FromBt(bt->getLinearVelocity());
  bool asleep = !bt->isActive();
  if (asleep && current.x == v.x && current.y == v.y && current.z == v.z) return;
  bt->setLinearVelocity(ToBt(v));
  if (asleep) {
    bt->activate(true);
    Woken();
  }
}

Vector3 RigidBody::angularVelocity() const {
  const btRigidBody* bt = Bullet();
  return bt ? FromBt(bt->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vector3 w) {
  if (isKinematic_ || freezeRotation_) return;
  btRigidBody* bt = Bullet();
  if (!bt) {
    angularVelocity_ = w;
    return;
  }
  bt->setAngularVelocity(ToBt(w));
  bt->activate(true);
  Woken();
}

Vector3 RigidBody::position() const {
  const btRigidBody* bt = Bullet();
  return bt ? FromBt(bt->getWorldTransform().getOrigin()) : transform().position();
}

Quaternion RigidBody::rotation() const {
  const btRigidBody* bt = Bullet();
  return bt ? FromBt(bt->getWorldTransform().getRotation()) : transform().rotation();
}

Vector3 RigidBody::worldCenterOfMass() const {
  return position();
}

void RigidBody::AddForce(Vector3 f, ForceMode mode) {
  if (isKinematic_) return;  // nothing pushes a kinematic body
  float mass = std::max(mass_, 1e-6f);
  if (!Bullet()) {
    switch (mode) {
      case ForceMode::Force:
        pendingForce_ += f;
        break;
      case ForceMode::Acceleration:
        pendingForce_ += f * mass;
        break;
      case ForceMode::Impulse:
        velocity_ += f / mass;
        break;
      case ForceMode::VelocityChange:
        velocity_ += f;
        break;
    }
    return;
  }
  btRigidBody& bt = *record_->bt;
  switch (mode) {
    case ForceMode::Force:
      bt.applyCentralForce(ToBt(f));
      break;
    case ForceMode::Acceleration:
      bt.applyCentralForce(ToBt(f * mass));
      break;
    case ForceMode::Impulse:
      bt.setLinearVelocity(bt.getLinearVelocity() + ToBt(f / mass));
      break;
    case ForceMode::VelocityChange:
      bt.setLinearVelocity(bt.getLinearVelocity() + ToBt(f));
      break;
  }
  bt.activate(true);
  Woken();
}

void RigidBody::AddTorque(Vector3 t, ForceMode mode) {
  if (isKinematic_ || freezeRotation_) return;
  if (!Bullet()) {
    // Out of the world the inertia is unknown: torques wait as torques, spins apply as spins.
    if (mode == ForceMode::VelocityChange)
      angularVelocity_ += t;
    else
      pendingTorque_ += t;
    return;
  }
  btRigidBody& bt = *record_->bt;
  btVector3 torque = ToBt(t);
  switch (mode) {
    case ForceMode::Force:
      bt.applyTorque(torque);
      break;
    case ForceMode::Acceleration:
      bt.applyTorque(bt.getInvInertiaTensorWorld().inverse() * torque);
      break;
    case ForceMode::Impulse:
      bt.applyTorqueImpulse(torque);
      break;
    case ForceMode::VelocityChange:
      bt.setAngularVelocity(bt.getAngularVelocity() + torque);
      break;
  }
  bt.activate(true);
  Woken();
}

// A body not yet in Bullet's world joins where its transform is.
void RigidBody::MovePosition(Vector3 p) {
  if (!Bullet()) {
    transform().SetPosition(p);
    return;
  }
  if (!record_->movePending) {
    record_->moveRot = rotation();
    world_->s_->moved.push_back(record_);
  }
  record_->movePending = true;
  record_->movePos = p;
  world_->s_->UpdateEveryStep(*record_);
}

void RigidBody::MoveRotation(Quaternion r) {
  if (!Bullet()) {
    transform().SetRotation(r);
    return;
  }
  if (!record_->movePending) {
    record_->movePos = position();
    world_->s_->moved.push_back(record_);
  }
  record_->movePending = true;
  record_->moveRot = r;
  world_->s_->UpdateEveryStep(*record_);
}

bool RigidBody::IsSleeping() const {
  const btRigidBody* bt = Bullet();
  return bt && !bt->isActive();
}

void RigidBody::WakeUp() {
  if (btRigidBody* bt = Bullet()) {
    bt->activate(true);
    Woken();
  }
}

}  // namespace engine
