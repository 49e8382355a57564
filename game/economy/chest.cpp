/*
 * Turns one hit into a timed coin spray. Hit switches the collider off, triggers the opening
 * animation and starts SpawnCoins, a coroutine that runs on across frames. Each coin is made from
 * the template in the game's variables and gets its own launch velocity. OnCreate has to run
 * before the hit, or there is no animator to trigger.
 */
#include "game/economy/chest.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/economy/coin.h"
#include "game/economy/game_variables.h"
#include "game/economy/variables.h"

namespace {

// The game-wide coin template.
Coin* CoinTemplate() {
  Variables* vars = GameVariables();
  Coin* fab = vars ? vars->coin.fab.Get() : nullptr;
  if (!fab) engine::Log::Error("Chest: the game's variables have no coin template (coin.fab)");
  return fab;
}

}  // namespace

void Chest::OnCreate() {
  animator_ = GetComponent<engine::AnimationController>();
  if (chestCam) chestCam->sceneObject().SetActive(false);
}

void Chest::Update() {
  if (engine::Input::GetKeyDown(engine::Key::C) && chestCam) {
    engine::SceneObject& cam = chestCam->sceneObject();
    cam.SetActive(!cam.activeSelf());
  }
}

void Chest::Hit() {
  if (collider) collider->SetEnabled(false);
  if (animator_) animator_->SetTrigger("Open");
  StartTask(SpawnCoins());
}

engine::Task Chest::SpawnCoins() {
  co_await engine::Wait::Seconds(OPEN_DELAY);
  for (int i = 0; i < COIN_COUNT; ++i) {
    // Looked up again for each coin. Without a template nothing is made, yet the loop keeps its
    // waits and logs the error 25 times.
    if (Coin* fab = CoinTemplate()) {
      engine::Vector3 at = transform().position() + engine::Vector3{0, 0.5f, 0};
      Coin* coin =
          engine::Instantiate(*fab, at, engine::Random::Rotation(), sceneObject().parent());
      float r = engine::Random::Value();
      engine::Vector3 dir = engine::Vector3{r, 0, 1 - r}.Normalized();
      // 80–88 degrees towards straight up: 2–10 degrees from vertical, leaning into +x/+z.
      float angle = engine::Random::Range(80.0f, 88.0f) * engine::math::DEG_TO_RAD;
      // The horizontal part and up are both unit length and at right angles, so the mix keeps
      // length 1 and `speed` alone sets the strength: at 80 degrees it is about 0.17 sideways and
      // 0.98 up.
      dir = dir * std::cos(angle) + engine::Vector3::Up() * std::sin(angle);
      int speed = engine::Random::Range(8, 14);
      if (engine::RigidBody* body = coin->Body())
        body->AddForce(dir * static_cast<float>(speed), engine::ForceMode::VelocityChange);
    }
    co_await engine::Wait::Seconds(COIN_INTERVAL);
  }
}
