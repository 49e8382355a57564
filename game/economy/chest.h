#pragma once
// A chest: hit once, it opens and, after a short pause, sprays 25 physical coins upwards one
// after another. Key C toggles its camera (a development aid).

#include "engine/animation/animation_controller.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"

class Chest : public engine::Behaviour {
  ENGINE_TYPE(Chest, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Chest>& t) {
    t.Field("collider", &Chest::collider)
        .Field("chestCam", &Chest::chestCam)
        .Action("Hit", &Chest::Hit);
  }

  static constexpr int COIN_COUNT = 25;
  static constexpr float OPEN_DELAY = 0.3f;      // seconds from the hit to the first coin
  static constexpr float COIN_INTERVAL = 0.05f;  // seconds between coins

  engine::Ref<engine::BoxCollider> collider;    // the hit volume; off after the first hit
  engine::Ref<engine::VirtualCamera> chestCam;  // a camera aimed at the chest

  // Opens the chest (once: its collider goes off) and starts the coin spray.
  void Hit();

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  engine::Task SpawnCoins();
  engine::Ref<engine::AnimationController> animator_;
};
