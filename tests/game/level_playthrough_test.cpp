// The shipped levels played through with the real player: chop the piles, collect the bricks,
// open the chests, pay and build every building; the done panel comes up and its next button
// counts the level up and builds the next level. The player is put in place rather than steered.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/animation/animation_controller.h"
#include "engine/camera/impulse.h"
#include "engine/core/application.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/ui_types.h"
#include "foundation/base/ui/ui_manager.h"
#include "foundation/foundation.h"
#include "game/economy/chest.h"
#include "game/economy/coin.h"
#include "game/flow/level_mode.h"
#include "game/flow/panels.h"
#include "game/game.h"
#include "game/inventory/inventory.h"
#include "game/player/player.h"
#include "game/shared/save_game_manager.h"
#include "game/structures/structure_blueprint.h"
#include "tests/testing/test_world.h"

namespace {

namespace fs = std::filesystem;

struct Playthrough {
  fs::path dir = engine::testing::FreshTempDir("bricktown-playthrough");
  std::unique_ptr<engine::testing::TestWorld> w;
  LevelMode* mode = nullptr;
  SaveGameManager* save = nullptr;
  Player* player = nullptr;

  Playthrough() {
    RegisterGameTypes();
    fs::remove_all(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    w = std::make_unique<engine::testing::TestWorld>();
    w->world.LoadScene("Main");
    w->Frames(2);
    mode = engine::FindFirst<LevelMode>();
    save = SaveGameManager::Instance();
    player = engine::FindFirst<Player>();
  }
  ~Playthrough() {
    w.reset();
    fs::remove_all(dir);
  }
  engine::Transform& Find(const std::string& name) {
    return mode->level()->sceneObject().Find(name)->transform();
  }
  void PutPlayer(engine::Vector3 at) {
    player->transform().SetPositionAndRotation(at, engine::Quaternion::Identity());  // facing +z
  }
  // Walks the player up to each thing of type T still lying on the ground for which `wanted`
  // holds, nearest first, and lets the pickup draw it in; stops when `enough` holds.
  template <class T>
  void Gather(const std::function<bool(T&)>& wanted, const std::function<bool()>& enough) {
    for (int tries = 0; tries < 40 && !enough(); ++tries) {
      engine::Vector3 me = player->transform().position();
      T* nearest = nullptr;
      for (T* t : engine::FindAll<T>())
        if (t->transform().position().y > 0 && wanted(*t) &&
            (!nearest || engine::Vector3::Distance(t->transform().position(), me) <
                             engine::Vector3::Distance(nearest->transform().position(), me)))
          nearest = t;
      if (!nearest) return;
      engine::Vector3 at = nearest->transform().position();
      PutPlayer({at.x, 0, at.z - 1.2f});
      w->Seconds(1.5f);
    }
  }
  // Steps frames until `done` holds, at most `seconds` of game time.
  bool Until(float seconds, const std::function<bool()>& done) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
      if (done()) return true;
      w->Frame();
    }
    return done();
  }
};

// Key A, a development aid in every level, fills the stack with the level's first pile's bricks.
TEST(LevelPlaythroughTest, KeyAFillsTheStackWithThePilesBricks) {
  Playthrough p;
  auto* pile = p.Find("HutPile").GetComponent<Structure>();
  auto* stack = p.player->GetComponentInChildren<Inventory>();
  ASSERT_TRUE(pile && stack);
  EXPECT_EQ(stack->StackCount(), 0);
  p.w->world.input().QueueKey(engine::Key::A, true);
  p.w->Frame();
  p.w->world.input().QueueKey(engine::Key::A, false);
  p.w->Frame();
  EXPECT_EQ(stack->StackCount(), static_cast<int>(pile->FindBricks().size()));
}

TEST(LevelPlaythroughTest, TheFirstLevelCanBeBuiltAndLeadsToTheSecond) {
  Playthrough p;
  ASSERT_NE(p.mode, nullptr);
  ASSERT_NE(p.player, nullptr);
  ASSERT_EQ(p.save->Level(), 1);
  auto* pile = p.Find("HutPile").GetComponent<Structure>();
  auto* hut = p.Find("Hut").GetComponent<Structure>();
  auto* stack = p.player->GetComponentInChildren<Inventory>();
  ASSERT_TRUE(pile && hut && stack);

  engine::Vector3 pileAt = pile->transform().position(), chestAt = p.Find("Chest").position(),
                  hutAt = hut->transform().position();
  p.PutPlayer(pileAt + engine::Vector3{0, 0, -1.0f});
  // Freed bricks land around the pile; the player walks up to each one still lying there.
  const int wanted =
      static_cast<int>(hut->GetComponentInChildren<StructureBlueprint>(true)->Count());
  p.Until(40, [&] { return pile->FindBricks().empty(); });
  EXPECT_TRUE(pile->FindBricks().empty());
  // The pile holds a spare of every type: gathering only as many as the hut wants could leave
  // a wanted type behind.
  p.Gather<Brick>([](Brick& b) { return b.CanBePickedUp(); }, [] { return false; });
  EXPECT_GE(stack->StackCount(), wanted);

  p.PutPlayer(chestAt + engine::Vector3{0, 0, -1.0f});
  p.w->Seconds(4);
  // Coins spray around the chest; the player walks up to those that lie out of reach.
  p.Gather<Coin>([](Coin&) { return true; }, [] { return false; });
  const int coins = p.save->Coins();
  EXPECT_GE(coins, hut->price);

  p.PutPlayer(hutAt + engine::Vector3{0, 0, -2.1f});  // in the hut's pay area
  EXPECT_TRUE(p.Until(15, [&] { return hut->CanBeBuild(); }));
  EXPECT_EQ(p.save->Coins(), coins - hut->price);
  EXPECT_FALSE(p.mode->IsLevelDone());

  p.PutPlayer(hutAt + engine::Vector3{0, 0, -1.0f});
  EXPECT_TRUE(p.Until(30, [&] { return p.mode->IsLevelDone(); }));
  EXPECT_TRUE(hut->IsComplete());
  p.w->Seconds(LevelMode::DONE_PANEL_DELAY);
  auto* done = Kavel::Base::UiManager::Instance()->GetCurrentPanelAs<GameDonePanel>();
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(p.save->Level(), 1);
  done->nextButton->Click();
  p.w->Frame();
  EXPECT_EQ(p.save->Level(), 2);
  EXPECT_EQ(p.mode->level()->sceneObject().name(), "Level2");
  EXPECT_TRUE(p.w->log.Errors().empty()) << p.w->log.Errors().front();
}

// Plays the live level to its end the way a patient player would: every chest first, then every
// price, then build, mining whenever the stack holds nothing a building still wants.
void PlayLevel(Playthrough& p) {
  Level* level = p.mode->level();
  auto* stack = p.player->GetComponentInChildren<Inventory>();
  for (Chest* chest : level->GetComponentsInChildren<Chest>(false)) {
    p.PutPlayer(chest->transform().position() + engine::Vector3{0, 0, -1.0f});
    p.w->Seconds(4);
    p.Gather<Coin>([](Coin&) { return true; }, [] { return false; });
  }
  std::vector<Structure*> buildings, piles;
  for (Structure* s : level->GetComponentsInChildren<Structure>(false))
    (s->Buildable() ? buildings : piles).push_back(s);
  for (Structure* b : buildings) {
    p.PutPlayer(b->transform().position() + engine::Vector3{0, 0, -2.1f});
    EXPECT_TRUE(p.Until(20, [&] { return b->CanBeBuild(); }))
        << b->sceneObject().name() << " not paid";
  }
  auto wants = [&](Structure& b) {
    for (Brick* w : b.GetWantedBricks())
      for (InventoryItem* item : stack->Items())
        if (auto* brick = dynamic_cast<Brick*>(item); brick && brick->CompareBrick(*w)) return true;
    return false;
  };
  for (int round = 0; round < 60 && !p.mode->IsLevelDone(); ++round) {
    bool built = false;
    for (Structure* b : buildings)
      if (!b->IsComplete() && wants(*b)) {
        p.PutPlayer(b->transform().position() + engine::Vector3{0, 0, -1.0f});
        p.Until(30, [&] { return b->IsComplete() || !wants(*b); });
        p.w->Seconds(1);  // the last brick lands
        built = true;
      }
    if (built) continue;
    Brick* next = nullptr;
    for (Structure* pile : piles)
      for (auto& brick : pile->FindBricks())
        if (!next) next = brick.Get();
    if (!next) break;
    engine::Vector3 at = next->transform().position();
    Structure* pile = next->BelongsTo();
    p.PutPlayer({at.x, 0, pile->transform().position().z - 1.0f});
    int before = static_cast<int>(pile->FindBricks().size());
    p.Until(20, [&] {
      return pile->FindBricks().size() + 8 <= static_cast<size_t>(before) ||
             pile->FindBricks().empty();
    });
    p.w->Seconds(1.5f);
    p.Gather<Brick>([](Brick& b) { return b.CanBePickedUp(); },
                    [&] { return stack->StackCount() >= stack->MaxCount(); });
  }
}

TEST(LevelPlaythroughTest, EveryLevelCanBeWonOneAfterAnother) {
  Playthrough p;
  ASSERT_NE(p.mode, nullptr);
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    p.player = p.mode->level()->GetComponentInChildren<Player>(false);
    ASSERT_NE(p.player, nullptr);
    ASSERT_EQ(p.mode->level()->sceneObject().name(), "Level" + std::to_string(n));
    PlayLevel(p);
    ASSERT_TRUE(p.mode->IsLevelDone());
    p.w->Seconds(LevelMode::DONE_PANEL_DELAY);
    auto* done = Kavel::Base::UiManager::Instance()->GetCurrentPanelAs<GameDonePanel>();
    ASSERT_NE(done, nullptr);
    done->nextButton->Click();
    p.w->Frame();
    EXPECT_EQ(p.save->Level(), n + 1);
  }
  EXPECT_EQ(p.mode->level()->sceneObject().name(), "Level1");  // level 6 wraps round to the first
  EXPECT_TRUE(p.w->log.Errors().empty()) << p.w->log.Errors().front();
}

}  // namespace
