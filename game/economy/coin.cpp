/*
 * Finds the coin's parts on creation, then moves its body towards a given point, one frame's step
 * per Attract call.
 */
#include "game/economy/coin.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

void Coin::OnCreate() {
  body_ = GetComponent<engine::RigidBody>();
  collider_ = GetComponentInChildren<engine::Collider>(true);
  spawnTime_ = engine::Time::GameTime();
  if (!body_) engine::Log::Error("Coin on \"" + sceneObject().name() + "\" has no rigid body");
}

void Coin::Attract(engine::Vector3 attractPosition) {
  if (!(engine::Time::GameTime() > spawnTime_ + seekDelay)) return;
  engine::RigidBody* body = body_.Get();
  if (!body) return;
  body->SetKinematic(true);
  float step = maxSeekSpeed * engine::Time::FrameTime();
  engine::Vector3 from = body->position();
  engine::Vector3 offset = attractPosition - from;
  float distance = offset.Magnitude();
  // Lands on the target instead of overshooting, and keeps a distance of 0 out of the division. At
  // speed 20 and a 0.02 s frame the step is 0.4: from 0.3 away the coin arrives, from 2 away it
  // covers a fifth of the way.
  engine::Vector3 next = (distance == 0 || (step >= 0 && distance <= step))
                             ? attractPosition
                             : from + offset * (step / distance);
  body->MovePosition(next);
}
