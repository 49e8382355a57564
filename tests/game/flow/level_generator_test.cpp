// Level numbers pick templates from the ordered list, wrapping around past the last.
#include <gtest/gtest.h>

#include "game/flow/level_generator.h"
#include "game/game.h"
#include "tests/testing/test_world.h"

namespace {

TEST(LevelGeneratorTest, LevelNumbersWrapAndLowNumbersGiveTheFirst) {
  RegisterGameTypes();
  engine::WorldSettings s = engine::testing::TestWorld::DefaultSettings();
  s.contentRoot = GAME_TEST_CONTENT_DIR;
  engine::testing::TestWorld w(s);
  auto* gen = w.world.content().LoadAsset<LevelGenerator>("assets/levels.asset.json");
  // With three templates, 302 gives (302 - 1) % 3 = 1, the second one. Level 0 must clamp to the
  // first, since wrapping backwards would give Level3.
  struct Case {
    int level;
    const char* name;
  } cases[] = {{1, "Level1"}, {2, "Level2"}, {3, "Level3"},  {4, "Level1"},
               {6, "Level3"}, {0, "Level1"}, {-5, "Level1"}, {302, "Level2"}};
  for (auto c : cases) {
    Level* fab = gen->GetLevelFab(c.level);
    ASSERT_NE(fab, nullptr);
    EXPECT_EQ(fab->sceneObject().name(), c.name) << "level " << c.level;
  }
  // Comes last because it empties the loaded asset that the lookups above read.
  gen->levels.clear();
  EXPECT_EQ(gen->GetLevelFab(1), nullptr);
  // The log spans the whole test, so this also proves the earlier lookups logged no error.
  EXPECT_EQ(w.log.Errors().size(), 1u);
}

}  // namespace
