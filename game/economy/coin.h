#pragma once
// A coin: flies under physics after it is made, and once its seek delay has passed the pickup
// pulls it towards a point every frame (Attract), turning it kinematic for good. The same
// template is the token that flies into a price tag when the player pays.

#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

class Coin : public engine::Behaviour {
  ENGINE_TYPE(Coin, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Coin>& t) {
    t.Field("maxSeekSpeed", &Coin::maxSeekSpeed)
        .Range(0, 1e4)
        .Field("seekDelay", &Coin::seekDelay)
        .Range(0, 1e4);
  }

  float maxSeekSpeed = 20;  // units per second while attracted
  float seekDelay = 1;      // seconds after creation during which attraction does nothing

  engine::RigidBody* Body() const { return body_.Get(); }
  engine::Collider* collider() const { return collider_.Get(); }
  float spawnTime() const { return spawnTime_; }

  // One frame's step towards `attractPosition` (world space).
  void Attract(engine::Vector3 attractPosition);

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::RigidBody> body_;
  engine::Ref<engine::Collider> collider_;
  float spawnTime_ = 0;
};
