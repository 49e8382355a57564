// The kit showcase's content loads with the kit's and the engine's types alone (it uses nothing
// of the game), and its scene runs: the mine fills its pile and the counters are wired, its
// workers go round on the navigation mesh carrying ore and step round each other, and its
// entrance builds excursion levels whose groups follow the tier budget.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>

#include "engine/camera/impulse.h"
#include "engine/core/application.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_types.h"
#include "kit/employees/employee_assigner.h"
#include "kit/employees/employee_manager.h"
#include "kit/input/arcade_idle_mover.h"
#include "kit/levelgen/group.h"
#include "kit/levelgen/level_generation_trigger.h"
#include "kit/levelgen/level_generator.h"
#include "kit/levelgen/portal.h"
#include "kit/levelgen/tile.h"
#include "kit/pickables/pickable_collector_stockpiler.h"
#include "kit/pickables/pickable_source_spawner.h"
#include "kit/resources/unlocker.h"
#include "kit/save/save_manager.h"
#include "tests/kit/kit_world.h"
#include "tests/testing/test_world.h"

namespace Stackyard {
namespace {

TEST(KitDemoContentTest, EveryFileLoadsAndTheSceneRuns) {
  engine::WorldSettings s = engine::testing::TestWorld::DefaultSettings();
  s.contentRoot = KIT_CONTENT_DIR;
  engine::testing::TestWorld w(s);
  engine::RegisterRenderTypes();
  engine::RegisterCameraTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterUiTypes();
  RegisterKitTypes();
  std::filesystem::path root = KIT_CONTENT_DIR;
  size_t loaded = 0;
  for (auto& entry : std::filesystem::recursive_directory_iterator(root / "kit_demo")) {
    std::string rel = std::filesystem::relative(entry.path(), root).generic_string();
    try {
      if (rel.ends_with(".template.json")) w.world.content().LoadTemplate(rel), ++loaded;
      if (rel.ends_with(".asset.json"))
        w.world.content().LoadAsset(rel, engine::Asset::StaticType()), ++loaded;
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  EXPECT_GT(loaded, 30u);
  // Its save manager keeps gamedata.json in the data folder: a fresh one for this test.
  std::filesystem::path data = engine::testing::FreshTempDir("kit_demo_content_test");
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  engine::Application::SetPersistentDataPath(data.string());
  w.world.LoadScene("KitDemo");
  w.Seconds(3);
  auto* mine = w.world.FindFirst<Pickables::PickableSourceSpawner>();
  ASSERT_NE(mine, nullptr);
  EXPECT_GE(mine->SpawnedCount(), 4u);
  EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();
  w.world.SendApplicationQuit();
  EXPECT_TRUE(std::filesystem::exists(data / "gamedata.json"));
  std::filesystem::remove_all(data);
}

// KitDemo loaded into a test world, its save kept in a fresh folder of the test's own.
class KitDemoScene : public ::testing::Test {
 protected:
  static engine::WorldSettings Settings() {
    engine::WorldSettings s = engine::testing::TestWorld::DefaultSettings();
    s.contentRoot = KIT_CONTENT_DIR;
    return s;
  }
  KitDemoScene() : w(Settings()) {
    engine::RegisterRenderTypes();
    engine::RegisterCameraTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterUiTypes();
    RegisterKitTypes();
  }
  void SetUp() override {
    data = std::filesystem::temp_directory_path() /
           ("kit_demo_scene_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    engine::Application::SetPersistentDataPath(data.string());
    w.world.LoadScene("KitDemo");
    w.Frames(2);  // started: the navigation mesh is built
  }
  void TearDown() override { std::filesystem::remove_all(data); }
  static float Flat(engine::Vector3 a, engine::Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
  }

  engine::testing::TestWorld w;
  std::filesystem::path data;
};

TEST_F(KitDemoScene, BothWorkersGoRoundCarryingOreAndStepRoundEachOther) {
  ASSERT_TRUE(engine::NavigationMesh::Of(w.world).IsBuilt());
  auto* smelter = w.world.FindFirst<Pickables::PickableCollectorStockpiler>();
  // The first two unlockers' events, as paying them runs them: each hires a worker (and the
  // first opens the second mine, the second worker's load stop).
  std::vector<Resources::Unlocker*> unlockers;
  for (engine::Scene* scene : w.world.liveScenes())
    for (auto& root : scene->roots())
      for (auto* u : root->GetComponentsInChildren<Resources::Unlocker>(true))
        unlockers.push_back(u);
  ASSERT_GE(unlockers.size(), 2u);
  unlockers[0]->_onUnlocked.Invoke();
  EXPECT_EQ(w.world.FindFirst<Employees::EmployeeManager>()->activeEmployees().size(), 1u);
  unlockers[1]->_onUnlocked.Invoke();
  auto& hired = w.world.FindFirst<Employees::EmployeeManager>()->activeEmployees();
  ASSERT_EQ(hired.size(), 2u);
  struct Seen {
    bool load = false, unload = false, carried = false;
  } seen[2];
  float closest = 1e9f;
  for (int frame = 0; frame < 60 * 45; ++frame) {
    w.Frame();
    for (size_t i = 0; i < 2; ++i) {
      Employees::EmployeeMover* m = hired[i].Get();
      ASSERT_NE(m, nullptr);
      engine::Vector3 p = m->transform().position();
      if (m->IsInteractable()) {
        seen[i].load = seen[i].load || Flat(p, m->_loadPoint) < 0.5f;
        seen[i].unload = seen[i].unload || Flat(p, m->_unloadPoint) < 0.5f;
      }
      auto* carrier = m->GetComponent<Inventory::InventoryManager>();
      seen[i].carried = seen[i].carried || carrier->visible().count() > 0;
    }
    closest =
        std::min(closest, Flat(hired[0]->transform().position(), hired[1]->transform().position()));
  }
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("worker " + std::to_string(i + 1));
    EXPECT_TRUE(seen[i].load);
    EXPECT_TRUE(seen[i].unload);
    EXPECT_TRUE(seen[i].carried);
  }
  RecordProperty("closest_workers", std::to_string(closest));
  // Their ways cross in front of the smelter: they meet there, and never walk into each other.
  EXPECT_LT(closest, 2.0f)
      << "the workers never met, so nothing showed them stepping round each other";
  EXPECT_GT(closest, 0.6f);
  EXPECT_GT(smelter->SpawnedCount() + smelter->UnmodifiedCount(), 0u)
      << "the ore they carried reached the smelter";
  EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();
}

TEST_F(KitDemoScene, TheEntranceBuildsALevelByTheTierBudgetAndTheFarPortalTakesTheCharacterHome) {
  auto* entrance = w.world.FindFirst<LevelGeneration::LevelGenerationTrigger>();
  ASSERT_NE(entrance, nullptr);
  LevelGeneration::LevelGenerator* generator = entrance->_levelGenerator.Get();
  const LevelGeneration::LevelGeneratorData& data = *generator->_datas.at(0);
  const int maxLevel = data.MaxLevel();
  ASSERT_EQ(maxLevel, 3);
  auto tierOf = [&](const std::string& name) {
    for (int t = 0; t <= maxLevel; ++t)
      for (auto& g : data._spawnableGroups[static_cast<size_t>(t)].Groups)
        if (g->sceneObject().name() == name) return t;
    return -1;
  };
  engine::Vector3 origin = entrance->transform().position();
  ASSERT_GT(Flat(origin, {0, 0, 0}), 5.0f)
      << "the entrance must be away from where the character arrives";
  auto* character = w.world.FindFirst<Input::ArcadeIdleMover>();

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("level " + std::to_string(round + 1));
    character->transform().SetPosition(origin);
    w.Frames(3);
    ASSERT_TRUE(generator->HasLevel());
    EXPECT_FALSE(entrance->sceneObject().activeSelf());
    std::vector<engine::SceneObject*> tiles;
    for (auto& o : generator->InstantiatedLevel())
      if (o && o->GetComponent<LevelGeneration::Tile>()) tiles.push_back(o.Get());
    ASSERT_EQ(tiles.size(), static_cast<size_t>(entrance->_tileLength) + 3);
    // The groups' tiers, tile by tile, follow the budget: the hardest once it covers the rest.
    int budget = entrance->_difficulty;
    for (int i = 0; i < entrance->_tileLength; ++i) {
      auto* group =
          tiles[static_cast<size_t>(i) + 1]->GetComponentInChildren<LevelGeneration::Group>();
      ASSERT_NE(group, nullptr);
      int tier = tierOf(group->sceneObject().name());
      int remaining = entrance->_tileLength - i;
      if (maxLevel * remaining <= budget)
        EXPECT_EQ(tier, maxLevel) << group->sceneObject().name();
      else
        EXPECT_TRUE(tier >= 0 && tier < maxLevel) << group->sceneObject().name();
      budget -= tier;
    }
    auto* end = tiles[tiles.size() - 2]->GetComponentInChildren<LevelGeneration::Group>();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->sceneObject().name(), data._levelEndGroup.Groups.at(0)->sceneObject().name());
    auto* far = tiles.back()->GetComponentInChildren<LevelGeneration::Portal>();
    ASSERT_NE(far, nullptr);
    EXPECT_TRUE(far->ShouldTeleport());

    w.Seconds(1);  // the deposits fill their piles
    character->transform().SetPosition(far->transform().position());
    w.Frames(3);
    EXPECT_FALSE(generator->HasLevel());
    EXPECT_TRUE(entrance->sceneObject().activeSelf());
    EXPECT_LT(Flat(character->transform().position(), {0, 0, 0}), 0.5f);
    EXPECT_TRUE(w.world.FindAll<LevelGeneration::Tile>().empty());
  }
  // The deposits' piles went back to the gem pool with their tiles: nothing hangs in the air.
  for (auto* p : w.world.FindAll<Pickables::Pickable>())
    EXPECT_LT(p->transform().position().x, 22.0f);
  EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();
}

}  // namespace
}  // namespace Stackyard
