#pragma once
// The character mover: walks a character (a kinematic capsule) in a wanted direction. Every
// physics step it accelerates towards direction × moveSpeed, slides along what it runs into
// (collide-and-slide over capsule sweeps), climbs steps up to stepOffset, follows the ground
// down slopes and steps, and falls under gravity where there is no ground (off an edge it
// keeps its speed and drops). Ground is a surface whose normal is within slopeLimit of up.
//
// The capsule is the CapsuleCollider on the same object (one is added, standing on the
// object's origin, when there is none); the mover moves the object's transform. It collides
// with solid colliders on layers that collide with its own object's layer, and ignores
// triggers (its capsule still reports them: the mover counts as a moving body for triggers).
// A disabled mover does not move at all. Standing still with nothing changing around it, a
// mover costs one bounds query per step.

#include "engine/core/behaviour.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"

namespace engine {

class CapsuleCollider;

class CharacterMover : public Behaviour {
  ENGINE_TYPE(CharacterMover, Behaviour)
 public:
  static void Describe(TypeBuilder<CharacterMover>& t) {
    t.Field("moveSpeed", &CharacterMover::moveSpeed)
        .Field("acceleration", &CharacterMover::acceleration)
        .Field("turnSpeed", &CharacterMover::turnSpeed)
        .Field("gravityScale", &CharacterMover::gravityScale)
        .Field("slopeLimit", &CharacterMover::slopeLimit)
        .Field("stepOffset", &CharacterMover::stepOffset)
        .Field("skinWidth", &CharacterMover::skinWidth)
        .Field("maxFallSpeed", &CharacterMover::maxFallSpeed);
  }

  float moveSpeed = 5.0f;      // units/s at a direction of length 1
  float acceleration = 40.0f;  // units/s² towards the wanted speed, both ways
  float turnSpeed = 720.0f;    // degrees/s towards the walking direction; 0: never turns
  float gravityScale = 1.0f;   // times the physics world's gravity
  float slopeLimit = 45.0f;    // degrees: steeper surfaces are walls
  float stepOffset = 0.3f;     // units: higher edges are walls
  float skinWidth = 0.01f;     // units kept between the capsule and what it touches
  float maxFallSpeed = 50.0f;  // units/s

  // The wanted direction in world space (y ignored); longer than 1 counts as 1.
  void SetMoveDirection(Vector3 direction) { direction_ = direction; }
  Vector3 moveDirection() const { return direction_; }
  // Horizontal speed over the last step, from how far the character really went (units/s):
  // 0 when it stands, or walks straight into a wall.
  float currentSpeed() const { return currentSpeed_; }
  Vector3 velocity() const { return velocity_; }  // the velocity it moves with (vertical included)
  bool isGrounded() const { return grounded_; }
  CapsuleCollider* capsule() const { return capsule_.Get(); }

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void PhysicsUpdate() override;

 private:
  struct Capsule {
    Vector3 offset;  // centre from the object's position
    float radius, height;
  };
  Capsule Dimensions() const;
  Vector3 Slide(Vector3 position, Vector3 motion, bool horizontalOnly, const Capsule& c,
                bool* touchedGround);
  bool IsGround(Vector3 normal) const;
  bool IsStepEdge(const PhysicsHit& hit, float feetY) const;
  Vector3 QuietExtents(const Capsule& c) const;

  // Where it stood still after a step that moved it nowhere: while nothing near it and nothing
  // of its own settings changes, the next step would find the same answer, and is skipped.
  struct Idle {
    bool valid = false;
    Vector3 position;
    Quaternion rotation;
    int layer = 0;
    float stepOffset = 0, skinWidth = 0, slopeLimit = 0, gravityScale = 0;
    PhysicsWorld::QuietMark mark;
    bool Matches(const CharacterMover& m, Vector3 p, Quaternion r) const {
      return valid && p == position && r == rotation && m.sceneObject().layer() == layer &&
             m.stepOffset == stepOffset && m.skinWidth == skinWidth && m.slopeLimit == slopeLimit &&
             m.gravityScale == gravityScale;
    }
  };
  Idle idle_;

  Vector3 direction_;
  Vector3 velocity_;
  float currentSpeed_ = 0;
  bool grounded_ = false;
  Ref<CapsuleCollider> capsule_;
};

}  // namespace engine
