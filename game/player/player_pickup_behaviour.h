#pragma once
// Collects what lies around the player, every frame, within the range sensor on its own object:
//   - loose bricks that may be picked up (freed more than a second ago) fly onto the inventory's
//     stack, each into the slot above everything stacked and already on its way, while the
//     stack has room;
//   - coins are pulled towards a point 1 unit above this object and banked (one coin each on
//     the saved count, a CoinCollected event) once closer than 0.5 to it; every banked coin
//     switches the white outline on, and it goes off once blinkDuration has passed since the
//     last one.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/physics/range_sensor.h"
#include "engine/render/outline.h"

class Brick;
class Coin;
class Inventory;

class PlayerPickupBehaviour : public engine::Behaviour {
  ENGINE_TYPE(PlayerPickupBehaviour, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<PlayerPickupBehaviour>& t);

  static constexpr float ATTRACT_HEIGHT = 1.0f;    // the coins' target, above this object
  static constexpr float COLLECT_DISTANCE = 0.5f;  // closer than this to the target: banked

  // Authored.
  float blinkDuration = 0.1f;               // seconds the outline stays on after the last coin
  engine::Ref<engine::Outline> blinkWhite;  // the player's white outline
  engine::Ref<Inventory> inventory;         // the stack that receives the bricks

 protected:
  void Start() override;
  void Update() override;

 private:
  void CollectBricks();
  void CollectCoins();

  engine::Ref<engine::RangeSensor> pickupSensor_;
  std::vector<Brick*> detectedBricks_;  // reused within one frame only
  std::vector<Coin*> detectedCoins_;    // reused within one frame only
  float lastBlinkTime_ = -100;
};
