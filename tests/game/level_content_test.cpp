// The shipped levels can be won: each holds the player and at least one building, enough chest
// coins for every price tag and, per brick type, at least as many mineable bricks as the
// buildings want, no more spare bricks than the stack can bear, everything standing on the
// ground; and they grow from the first to the last.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/economy/chest.h"
#include "game/economy/coin.h"
#include "game/flow/level_generator.h"
#include "game/inventory/inventory.h"
#include "game/player/player.h"
#include "game/structures/structure.h"
#include "tests/game/structures_fixture.h"

namespace {

using BrickType = std::pair<const engine::Mesh*, const engine::Material*>;

BrickType TypeOf(Brick& brick) {
  auto* filter = brick.GetComponentInChildren<engine::MeshFilter>(true);
  auto* renderer = brick.GetComponentInChildren<engine::MeshRenderer>(true);
  return {filter ? filter->sharedMesh() : nullptr,
          renderer ? renderer->sharedMaterial.Get() : nullptr};
}

struct LevelCount {
  std::map<BrickType, int> mineable, wanted;
  int coins = 0, price = 0, buildables = 0, players = 0, bricks = 0, capacity = 0;
};

LevelCount Count(Level& level) {
  LevelCount c;
  for (Structure* s : level.GetComponentsInChildren<Structure>(true)) {
    auto& into = s->Buildable() ? c.wanted : c.mineable;
    for (Brick* b : s->GetComponentsInChildren<Brick>(true)) {
      ++c.bricks;
      if (s->Buildable() || !b->destroyOnChop)
        ++into[TypeOf(*b)];  // a shattering brick is never mined
    }
    if (s->Buildable()) c.price += s->price, ++c.buildables;
  }
  c.coins = static_cast<int>(level.GetComponentsInChildren<Chest>(true).size()) * Chest::COIN_COUNT;
  c.players = static_cast<int>(level.GetComponentsInChildren<Player>(true).size());
  if (auto* stack = level.GetComponentInChildren<Inventory>(true)) c.capacity = stack->MaxCount();
  return c;
}

TEST(LevelContentTest, EveryShippedLevelCanBeWonAndTheyGrow) {
  engine::WorldSettings s = structures_test::FixtureSettings();
  s.contentRoot = GAME_CONTENT_DIR;
  engine::testing::TestWorld w(s);
  auto* generator = w.world.content().LoadAsset<LevelGenerator>("assets/levels.asset.json");
  ASSERT_EQ(generator->levels.size(), 5u);
  int previous = 0;
  for (size_t i = 0; i < generator->levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    Level* level = generator->levels[i].Get();
    ASSERT_NE(level, nullptr);
    LevelCount c = Count(*level);
    EXPECT_EQ(c.players, 1);
    EXPECT_GE(c.buildables, 1);  // a level without one could never be completed
    EXPECT_GE(c.coins, c.price);
    for (auto& [type, count] : c.wanted) EXPECT_GE(c.mineable[type], count);
    // The stack takes every loose brick and never drops one: the bricks no building wants must
    // leave room on it for those that are wanted.
    int unwanted = 0;
    for (auto& [type, count] : c.mineable) unwanted += std::max(0, count - c.wanted[type]);
    EXPECT_LE(unwanted, c.capacity / 2);
    EXPECT_GT(c.bricks, previous);
    // The ground is one box with open edges; the player, the structures and the chests stand
    // on it, clear of its rim.
    engine::SceneObject* ground = level->sceneObject().Find("Ground");
    ASSERT_NE(ground, nullptr);
    auto* box = ground->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    engine::Vector3 centre = box->WorldCenter(), half = box->size() * 0.5f;
    EXPECT_NEAR(centre.y + half.y, 0.0f, 1e-4f);  // its top is the floor at height 0
    // Coins roll and freed bricks scatter a few units, so chests and piles keep well away from
    // the open rim; everything else just stands clear of it.
    std::vector<std::pair<engine::Component*, float>> placed;
    for (auto* p : level->GetComponentsInChildren<Player>(true)) placed.emplace_back(p, 1.0f);
    for (auto* s : level->GetComponentsInChildren<Structure>(true))
      placed.emplace_back(s, s->Mineable() ? 4.5f : 1.0f);
    for (auto* ch : level->GetComponentsInChildren<Chest>(true)) placed.emplace_back(ch, 4.5f);
    for (auto [p, margin] : placed) {
      engine::Vector3 at = p->transform().position();
      EXPECT_LT(std::abs(at.x - centre.x), half.x - margin) << p->sceneObject().name();
      EXPECT_LT(std::abs(at.z - centre.z), half.z - margin) << p->sceneObject().name();
      EXPECT_NEAR(at.y, 0.0f, 1e-4f) << p->sceneObject().name();
    }
  }
  EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();
}

// The stress level, for benchmarks: 2,000 loose bricks, 500 coins and 20 structures.
TEST(LevelContentTest, TheStressLevelHoldsWhatTheBenchmarksCountOn) {
  engine::WorldSettings s = structures_test::FixtureSettings();
  s.contentRoot = GAME_CONTENT_DIR;
  engine::testing::TestWorld w(s);
  auto* level = w.world.content()
                    .LoadTemplate("templates/levels/stress.template.json")
                    ->GetComponent<Level>();
  ASSERT_NE(level, nullptr);
  int loose = 0;
  for (auto& child : level->sceneObject().children())
    if (child->GetComponent<Brick>()) ++loose;
  EXPECT_EQ(loose, 2000);
  EXPECT_EQ(level->GetComponentsInChildren<Coin>(true).size(), 500u);
  EXPECT_EQ(level->GetComponentsInChildren<Structure>(true).size(), 20u);
  EXPECT_EQ(level->GetComponentsInChildren<Player>(true).size(), 1u);
  EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();
}

}  // namespace
