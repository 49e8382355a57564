// Chests spray 25 coins on a timetable; coins fly free, then seek once their delay is over.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "foundation/base/modes/game_mode_controller.h"
#include "game/economy/chest.h"
#include "game/economy/coin.h"
#include "game/economy/variables.h"
#include "game/flow/main.h"
#include "tests/testing/test_world.h"

namespace {

using engine::Vector3;

class ChestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The coin template: a small dynamic body.
    auto* fab = w.Template("CoinTemplate");
    fab->AddComponent<engine::RigidBody>();
    fab->AddComponent<engine::SphereCollider>();
    coinFab = fab->AddComponent<Coin>();
    coinFab->seekDelay = 1;
    coinFab->maxSeekSpeed = 10;
    auto* vars = w.world.content().CreateAsset<Variables>("variables");
    vars->coin.fab = coinFab;
    // The main object holds the game's variables.
    auto* mainObject = w.Object("Main");
    mainObject->SetActive(false);
    mainObject->AddComponent<Kavel::Base::GameModeController>();
    mainObject->AddComponent<Main>()->variables = vars;
    mainObject->SetActive(true);

    level = w.Object("Level");
    auto* chestObject = w.Object("Chest", level);
    chestObject->SetActive(false);  // comes to life once its references are set
    chestObject->transform().SetPosition({2, 0, 3});
    auto* box = chestObject->AddComponent<engine::BoxCollider>();
    auto* cam = w.Object("ChestCam", chestObject)->AddComponent<engine::VirtualCamera>();
    chest = chestObject->AddComponent<Chest>();
    chest->collider = box;
    chest->chestCam = cam;
    chestObject->SetActive(true);
  }
  std::vector<Coin*> Coins() {
    std::vector<Coin*> out;
    for (auto& c : level->children())
      if (auto* coin = c->GetComponent<Coin>()) out.push_back(coin);
    return out;
  }
  engine::testing::TestWorld w;
  engine::SceneObject* level = nullptr;
  Coin* coinFab = nullptr;
  Chest* chest = nullptr;
};

TEST_F(ChestTest, AHitSprays25CoinsOnTheTimetableUnderTheChestsParent) {
  w.Frame();
  float hitTime = w.time();
  chest->Hit();
  EXPECT_FALSE(chest->collider->enabled());  // never hit twice
  w.Frames(17);                              // 0.283 s
  EXPECT_TRUE(Coins().empty());
  w.Seconds(2);
  auto coins = Coins();
  ASSERT_EQ(coins.size(), 25u);
  for (size_t i = 0; i < coins.size(); ++i)
    EXPECT_NEAR(coins[i]->spawnTime(), hitTime + 0.3f + 0.05f * static_cast<float>(i), 1e-3)
        << "coin " << i;
}

TEST_F(ChestTest, CoinsLaunchSteeplyIntoThePlusXPlusZQuarterAtWholeSpeeds) {
  w.Frame();
  chest->Hit();
  size_t seen = 0;
  for (int frame = 0; frame < 120 && seen < 25; ++frame) {
    w.Frame();
    // A coin made in this frame's task step has not been through a physics step yet.
    auto coins = Coins();
    for (; seen < coins.size(); ++seen) {
      Vector3 v = coins[seen]->Body()->velocity();
      float speed = v.Magnitude();
      EXPECT_NEAR(speed, std::round(speed), 1e-3f) << "coin " << seen;
      EXPECT_GE(std::round(speed), 8);
      EXPECT_LE(std::round(speed), 13);
      float fromVertical = engine::Vector3::Angle(v, Vector3::Up());
      EXPECT_GE(fromVertical, 2 - 1e-3f);
      EXPECT_LE(fromVertical, 10 + 1e-3f);
      EXPECT_GE(v.x, 0);
      EXPECT_GE(v.z, 0);
    }
  }
  EXPECT_EQ(seen, 25u);
}

TEST_F(ChestTest, KeyCTogglesTheChestCamera) {
  auto& cam = chest->chestCam->sceneObject();
  EXPECT_FALSE(cam.activeSelf());  // off from creation
  w.world.input().QueueKey(engine::Key::C, true);
  w.Frame();
  EXPECT_TRUE(cam.activeSelf());
  w.world.input().QueueKey(engine::Key::C, false);
  w.Frame();
  w.world.input().QueueKey(engine::Key::C, true);
  w.Frame();
  EXPECT_FALSE(cam.activeSelf());
}

TEST_F(ChestTest, AttractionWaitsForTheSeekDelayThenMovesKinematicallyAndLandsOnTheTarget) {
  Coin* coin =
      engine::Instantiate(*coinFab, Vector3{0, 5, 0}, engine::Quaternion::Identity(), level);
  coin->Body()->SetUseGravity(false);
  w.Frame();
  coin->Attract({0, 5, 10});
  EXPECT_FALSE(coin->Body()->isKinematic());  // still within the delay
  w.Seconds(1.0f);
  coin->Attract({0, 5, 10});
  EXPECT_TRUE(coin->Body()->isKinematic());
  w.Frames(3);
  float z = coin->Body()->position().z;
  EXPECT_GT(z, 0);
  EXPECT_LT(z, 1);  // one step of 10 units/s × 1/60 s
  // Out of range: it hangs where it is.
  w.Frames(10);
  EXPECT_FLOAT_EQ(coin->Body()->position().z, z);
  // Closer than a step: exactly on the target.
  Vector3 target = coin->Body()->position() + Vector3{0, 0, 0.05f};
  coin->Attract(target);
  w.Frames(3);
  EXPECT_NEAR((coin->Body()->position() - target).Magnitude(), 0, 1e-4);
}

}  // namespace
