// Every content file the game ships loads without errors: a typo in a template, an asset or a
// scene fails here, naming the file and the place, instead of at play time.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/world.h"
#include "engine/ui/label.h"
#include "game/flow/panels.h"
#include "game/game.h"
#include "game/player/player_input.h"
#include "tests/testing/test_world.h"

namespace {

std::vector<std::string> ContentFiles(const std::string& suffix) {
  std::vector<std::string> out;
  std::filesystem::path root = GAME_CONTENT_DIR;
  for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string rel = std::filesystem::relative(entry.path(), root).generic_string();
    // The kit showcase's files name kit types, which the game does not know: the kit's own
    // tests load them.
    if (rel.starts_with("kit_demo/") || rel == "scenes/KitDemo.scene.json") continue;
    if (entry.is_regular_file() && rel.ends_with(suffix)) out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ContentFilesTest, EveryTemplateAssetAndSceneLoads) {
  RegisterGameTypes();
  engine::WorldSettings s = engine::testing::TestWorld::DefaultSettings();
  s.contentRoot = GAME_CONTENT_DIR;
  engine::testing::TestWorld w(s);
  size_t loaded = 0;
  auto load = [&](const std::string& path, auto&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();  // names the file, the place and the problem
    }
    ++loaded;
  };
  for (auto& path : ContentFiles(".template.json"))
    load(path, [&] { w.world.content().LoadTemplate(path); });
  for (auto& path : ContentFiles(".asset.json"))
    load(path, [&] { w.world.content().LoadAsset(path, engine::Asset::StaticType()); });
  for (auto& path : ContentFiles(".scene.json")) {
    std::string name = std::filesystem::path(path).filename().string();
    name.resize(name.size() - std::string(".scene.json").size());
    load(path, [&] { w.world.content().ReadScene(name); });
  }
  EXPECT_GT(loaded, 10u);
  EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();
}

}  // namespace

// The shipped stick: at full deflection (the player input's max ÷ 100) the knob, moved the rim's
// radius times the deflection, stays inside the drawn ring and reaches it.
TEST(ContentFilesTest, TheJoysticksKnobStaysInsideItsRingAtFullDeflection) {
  RegisterGameTypes();
  engine::WorldSettings s = engine::testing::TestWorld::DefaultSettings();
  s.contentRoot = GAME_CONTENT_DIR;
  engine::testing::TestWorld w(s);
  auto* player = w.world.content().LoadTemplate("templates/player.template.json");
  auto* input = player->GetComponentInChildren<PlayerInput>(true);
  auto* stick = w.world.content()
                    .LoadTemplate("templates/ui/joystick_overlay.template.json")
                    ->GetComponent<JoystickOverlay>();
  ASSERT_TRUE(input && stick && stick->rim && stick->finger);
  float reach = input->max / 100.0f * stick->rim->radius + stick->finger->radius;
  float ringInside = 0;
  for (engine::Disc* d : stick->GetComponentsInChildren<engine::Disc>(true))
    if (d->thickness > 0) ringInside = std::max(ringInside, d->radius - d->thickness / 2);
  EXPECT_LE(reach, ringInside + 1e-3f);
  EXPECT_GE(reach, ringInside - 8) << "the knob falls well short of the ring at full deflection";
}
