/*
 * Builds a small playable level in its constructor, which tests then drive through a few helpers.
 * The world comes first, then the save folder and save game, then the variables, and the player is
 * spawned last, so that each later part finds the earlier ones in place. Spawned objects are
 * parented to the level object, and the fixture keeps plain pointers to them that it never frees.
 */
#pragma once
// A level for player tests: a ground, the save game, the game's variables (a build curve and a
// coin template) and the real player template, facing +z at the origin. Structures and bricks
// come from the game's own templates.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "foundation/foundation.h"
#include "game/economy/coin.h"
#include "game/economy/variables.h"
#include "game/inventory/inventory.h"
#include "game/player/player.h"
#include "game/player/player_pickup_behaviour.h"
#include "game/shared/save_game_manager.h"
#include "game/structures/brick.h"
#include "game/structures/structure.h"
#include "tests/game/structures_fixture.h"

namespace player_test {

inline engine::WorldSettings PlayerSettings() {
  // Runs before the world exists, because PlayerWorld calls this function in its member
  // initialiser, so templates loaded later can use these types.
  Kavel::RegisterFoundationTypes();
  return structures_test::FixtureSettings();
}

struct PlayerWorld {
  PlayerWorld() : w(PlayerSettings()) {
    // Has to precede the save game manager below, which would otherwise look for its record in
    // whatever folder was set before.
    engine::Application::SetPersistentDataPath(
        engine::testing::FreshTempDir("bricktown-player-tests").string());
    level = w.Object("Level");
    level->AddComponent<Level>();
    auto* ground = w.Object("Ground", level);
    // The box is 1 high and centred at -0.5, so its top lies at y = 0, the height at which the
    // player is spawned.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    save = w.Object("SaveGame")->AddComponent<SaveGameManager>();
    save->saveData.coins = 0;

    auto* fab = w.Template("PlayerTestCoin");
    fab->SetLayer(12);
    fab->AddComponent<engine::RigidBody>();
    fab->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    coinFab = fab->AddComponent<Coin>();
    vars = w.world.content().CreateAsset<Variables>("variables");
    vars->coin.fab = coinFab;
    vars->player.buildStrikeToDuration = engine::Curve::Linear(0, 0.3f, 3, 0.1f);

    playerObject = Spawn("templates/player.template.json", {0, 0, 0});
    player = playerObject->GetComponent<Player>();
    inventory = playerObject->GetComponentInChildren<Inventory>();
  }

  engine::SceneObject* Spawn(const std::string& templatePath, engine::Vector3 at) {
    engine::SceneObject* t = w.world.content().LoadTemplate(templatePath);
    return engine::Instantiate(*t, at, engine::Quaternion::Identity(), level);
  }
  Structure* SpawnStructure(const std::string& name, engine::Vector3 at) {
    return Spawn("templates/structures/" + name + ".template.json", at)->GetComponent<Structure>();
  }
  // The default position is 20 units from the player's start, at the rim of the 40-unit ground.
  Brick* SpawnBrick(const std::string& name, engine::Vector3 at = {0, 0.25f, 20}) {
    return Spawn("templates/bricks/" + name + ".template.json", at)->GetComponent<Brick>();
  }
  // Buys the hut's blueprint and waits until it takes bricks (shown 0.7 s after the purchase,
  // ready 1.2 s later).
  void Reveal(Structure& s) {
    // The wait is 1.95 s in all, 0.05 s more than the 1.9 s needed, which leaves room for frame
    // rounding.
    s.BlueprintBought();
    w.Seconds(0.7f + 1.25f);
  }
  int ActiveBricks(const Structure& s) const {
    int n = 0;
    // An entry may no longer refer to a brick, so it is tested before its object is asked for its
    // own active flag.
    for (auto& b : s.Bricks())
      if (b && b->sceneObject().activeSelf()) ++n;
    return n;
  }
  engine::RangeSensor* Sensor(const char* child) {
    return playerObject->Find(child)->GetComponent<engine::RangeSensor>();
  }

  engine::testing::TestWorld w;
  engine::SceneObject* level = nullptr;
  SaveGameManager* save = nullptr;
  Variables* vars = nullptr;
  Coin* coinFab = nullptr;
  engine::SceneObject* playerObject = nullptr;
  Player* player = nullptr;
  Inventory* inventory = nullptr;
};

}  // namespace player_test
