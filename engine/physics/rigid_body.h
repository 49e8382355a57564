#pragma once
// Rigid bodies: what makes an object move under physics. The body's shape is made of the
// solid colliders on its object and below it (down to the next body). A dynamic body is moved
// by the physics step, which writes its pose back into the transform after every step; code
// that sets the transform of a dynamic body teleports it. A kinematic body is moved only by
// code: it follows its transform, or MovePosition / MoveRotation for a move that pushes
// dynamic bodies out of the way during the next step.
//
// The body's origin is its object's position, which is also its centre of mass.
// Velocities, forces and moves given while the body is not in the world (its object inactive)
// are kept and apply once it joins.

#include <algorithm>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;
struct BodyRecord;

class RigidBody : public Component {
  ENGINE_TYPE(RigidBody, Component)
 public:
  static void Describe(TypeBuilder<RigidBody>& t) {
    t.Field("mass", &RigidBody::mass_)
        .Range(1e-6, 1e6)
        .Field("isKinematic", &RigidBody::isKinematic_)
        .Field("useGravity", &RigidBody::useGravity_)
        .Field("drag", &RigidBody::drag_)
        .Range(0, 1e4)
        .Field("angularDrag", &RigidBody::angularDrag_)
        .Range(0, 1e4)
        .Field("detectCollisions", &RigidBody::detectCollisions_)
        .Field("freezeRotation", &RigidBody::freezeRotation_)
        .Field("maxAngularSpeed", &RigidBody::maxAngularSpeed_);
  }
  ~RigidBody() override;

  float mass() const { return mass_; }  // kg, default 1; values below 1e-6 are raised to it
  void SetMass(float mass);
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);  // switching to kinematic stops the body
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // Linear drag: the velocity shrinks by drag × step length each step (0: none, default).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }  // default 0.05
  void SetAngularDrag(float drag);
  // Off: the body's colliders touch nothing and queries do not see them; the body still
  // moves (a dynamic one falls through everything).
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect);
  bool freezeRotation() const { return freezeRotation_; }  // collisions never turn the body
  void SetFreezeRotation(bool freeze);
  // The fastest the body may spin, in radians per second (default 7): every physics step ends
  // with a faster spin slowed to it, so a hard spin cannot turn into a long slide on landing.
  float maxAngularSpeed() const { return maxAngularSpeed_; }
  void SetMaxAngularSpeed(float speed);

  Vector3 velocity() const;  // world units per second
  // Sets the velocity now; the next step moves the body by it (then gravity, drag and contacts
  // act). Setting it in PhysicsUpdate every step steers a body while the simulation keeps the
  // rest: keep the current y to let it fall. Wakes a sleeping body unless the velocity is the
  // one it already has (zero), so a steered body that stands still may still fall asleep.
  void SetVelocity(Vector3 velocity);
  Vector3 angularVelocity() const;  // radians per second about the world axes
  void SetAngularVelocity(Vector3 velocity);
  Vector3 worldCenterOfMass() const;
  Vector3 position() const;  // the body's pose as of the last physics step (or the transform)
  Quaternion rotation() const;

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // Kinematic: moves to the pose during the next physics step, pushing dynamic bodies, and
  // sets the transform after it. Dynamic: places the body there (a teleport).
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  // Asleep: at rest and skipped by the simulation until disturbed (physics_world.h).
  bool IsSleeping() const;
  void WakeUp();
  bool IsInWorld() const { return record_ != nullptr; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldState;
  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool detectCollisions_ = true;
  bool freezeRotation_ = false;
  float maxAngularSpeed_ = 7.0f;

  // Kept while out of the world, handed over on joining.
  Vector3 velocity_, angularVelocity_;
  Vector3 pendingForce_, pendingTorque_;  // as forces (mass applied)
  BodyRecord* record_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  btRigidBody* Bullet() const;  // nullptr out of Bullet's world
  void Woken() const;           // tells the world a body woke: the next step has work
};

}  // namespace engine
