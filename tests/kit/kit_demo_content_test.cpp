// The kit showcase's content loads with the kit's and the engine's types alone (it uses nothing
// of the game), and its scene runs: the mine fills its pile and the counters are wired.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/impulse.h"
#include "engine/core/application.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_types.h"
#include "kit/pickables/pickable_source_spawner.h"
#include "kit/save/save_manager.h"
#include "tests/kit/kit_world.h"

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
      if (rel.ends_with(".asset.json")) w.world.content().LoadAsset(rel, engine::Asset::StaticType()), ++loaded;
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  EXPECT_GT(loaded, 30u);
  // Its save manager keeps gamedata.json in the data folder: a fresh one for this test.
  std::filesystem::path data = std::filesystem::temp_directory_path() / "kit_demo_content_test";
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

}  // namespace
}  // namespace Stackyard
