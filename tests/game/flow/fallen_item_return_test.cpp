// Loose bricks and coins that fall over the rim come back onto the ground, in from the rim on
// the way to the player; what code carries (kinematic) and what is not a brick or coin is left.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "foundation/base/math/layers.h"
#include "game/economy/coin.h"
#include "game/flow/fallen_item_return.h"
#include "game/game.h"
#include "game/shared/level.h"
#include "game/structures/brick.h"
#include "tests/testing/test_world.h"

namespace {

struct Island {
  engine::testing::TestWorld w;
  engine::SceneObject* level;
  FallenItemReturn* rescue;
  explicit Island(engine::Vector3 levelAt = {}) {
    RegisterGameTypes();
    level = w.Object("Level");
    level->transform().SetPosition(levelAt);
    level->AddComponent<Level>();
    rescue = level->AddComponent<FallenItemReturn>();
    auto* ground = w.Object("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({10, 1, 10});  // x and z from -5 to 5
  }
  template <class T>
  engine::SceneObject* Item(const char* name, engine::Vector3 at, bool kinematic = false) {
    auto* o = w.Object(name, level);
    o->transform().SetPosition(at);
    auto* body = o->AddComponent<engine::RigidBody>();
    body->SetKinematic(kinematic);
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    o->AddComponent<T>();
    return o;
  }
};

TEST(FallenItemReturnTest, BricksAndCoinsOffTheRimComeBackInsideAndStay) {
  Island island;
  auto* coin = island.Item<Coin>("Coin", {7, 1, 0});
  auto* brick = island.Item<Brick>("Brick", {0, 1, -8});
  auto* carried = island.Item<Brick>("Carried", {0, -3, 9}, true);  // moved by code: not ours
  auto* other = island.w.Object("Crate", island.level);
  other->transform().SetPosition({-9, 0, 0});
  other->AddComponent<engine::RigidBody>();
  other->AddComponent<engine::SphereCollider>();
  island.w.Seconds(4);
  EXPECT_EQ(island.rescue->returnedCount(), 2);
  // Back on the ground, MARGIN in from the rim on the line to the level's origin, at rest.
  engine::Vector3 c = coin->transform().position(), b = brick->transform().position();
  EXPECT_NEAR(c.x, 5 - FallenItemReturn::MARGIN, FallenItemReturn::SEARCH_STEP + 0.3f);
  EXPECT_NEAR(c.y, 0.2f, 0.1f);
  EXPECT_NEAR(b.z, -5 + FallenItemReturn::MARGIN, FallenItemReturn::SEARCH_STEP + 0.3f);
  EXPECT_NEAR(b.y, 0.2f, 0.1f);
  EXPECT_EQ(carried->transform().position().y, -3);
  EXPECT_LT(other->transform().position().y, -10);
}

// An item is found below the rim by any collider of its own, one on a part under it too; a brick
// hanging under something else on the level is that thing's, not a loose one.
TEST(FallenItemReturnTest, ItemsAreFoundByTheirPartsAndOnlyDirectlyUnderTheLevel) {
  Island island;
  auto* brick = island.w.Object("Brick", island.level);
  brick->transform().SetPosition({8, 1, 0});
  brick->AddComponent<engine::RigidBody>();
  brick->AddComponent<Brick>();
  island.w.Object("Shape", brick)->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
  auto* holder = island.w.Object("Holder", island.level);
  auto* held = island.w.Object("Held", holder);
  held->transform().SetPosition({0, 1, 9});
  held->AddComponent<engine::RigidBody>();
  held->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
  held->AddComponent<Brick>();
  island.w.Seconds(4);
  EXPECT_EQ(island.rescue->returnedCount(), 1);
  EXPECT_NEAR(brick->transform().position().x, 5 - FallenItemReturn::MARGIN,
              FallenItemReturn::SEARCH_STEP + 0.3f);
  EXPECT_GT(brick->transform().position().y, 0);
  EXPECT_LT(held->transform().position().y, -10);
}

TEST(FallenItemReturnTest, NoGroundOnTheWayParksTheItemAndSaysSo) {
  Island island({40, 0, 0});  // the level's origin, where it looks, is off the ground
  island.w.Frame();           // the ground joins the physics world
  engine::Vector3 spot;
  EXPECT_TRUE(FallenItemReturn::SafeSpot({20, -2, 0}, {0, 0, 0}, spot));
  EXPECT_NEAR(spot.x, 5 - FallenItemReturn::MARGIN, FallenItemReturn::SEARCH_STEP);
  EXPECT_FALSE(FallenItemReturn::SafeSpot({20, -2, 0}, {30, 0, 0}, spot));
  auto* coin = island.Item<Coin>("Coin", {7, 1, 0});
  island.w.Seconds(2);
  EXPECT_EQ(island.rescue->returnedCount(), 0);
  EXPECT_TRUE(coin->GetComponent<engine::RigidBody>()->isKinematic());
  auto warnings = island.w.log.Texts(engine::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"Coin\" fell off the level"), std::string::npos);
}

}  // namespace
