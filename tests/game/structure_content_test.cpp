// The shipped structure and brick templates load and play: the quarry frees its bricks, the hut
// opens for sale with its board filled in and its price shown.
#include <gtest/gtest.h>

#include "engine/render/text_renderer.h"
#include "game/economy/price.h"
#include "game/structures/instructions.h"
#include "game/structures/structure.h"
#include "game/structures/structure_blueprint.h"
#include "tests/game/structures_fixture.h"

namespace {

// Runs one quarry and one hut from the game's real content through their first steps, so a broken
// template shows up as a failed check or a logged error. Both are placed under one level; the
// quarry is mined to the end while the hut is only inspected.
TEST(StructureContentTest, ShippedTemplatesLoadAndPlay) {
  engine::WorldSettings s = structures_test::FixtureSettings();
  // Has to be set before the world is built from these settings.
  s.contentRoot = GAME_CONTENT_DIR;
  engine::testing::TestWorld w(s);
  auto* level = w.Object("Level");
  level->AddComponent<Level>();
  auto& content = w.world.content();
  auto* quarry = engine::Instantiate(*content.LoadTemplate("templates/structures/quarry.template.json"), level)
                     ->GetComponent<Structure>();
  auto* hut = engine::Instantiate(*content.LoadTemplate("templates/structures/hut.template.json"),
                                  engine::Vector3{5, 0, 0}, engine::Quaternion::Identity(), level)
                  ->GetComponent<Structure>();
  w.Frames(2);
  ASSERT_TRUE(quarry->Mineable());
  ASSERT_EQ(quarry->Bricks().size(), 9u);
  // One hit for each of the nine bricks; one shatters, which leaves 9 - 1 = 8 to count after the
  // next frame.
  for (int i = 0; i < 9; ++i) quarry->Hit();
  w.Frame();
  EXPECT_EQ(level->GetComponentsInChildren<Brick>().size(), 8u);  // the crystal shattered

  ASSERT_TRUE(hut->Buildable());
  EXPECT_EQ(hut->PriceTag()->priceTxt->text, "12");
  auto* bp = hut->GetComponentInChildren<StructureBlueprint>(true);
  EXPECT_EQ(bp->Count(), 9);
  auto* board = hut->GetComponentInChildren<Instructions>(true);
  // Stops the test here if the count differs, since the lines below index up to parts[2].
  ASSERT_EQ(board->parts.size(), 3u);
  EXPECT_EQ(board->parts[0]->countText->text, "5x");
  EXPECT_EQ(board->parts[2]->countText->text, "2x");
  EXPECT_EQ(hut->GetWantedBricks().size(), 3u);
  // The message after << is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();
}

}  // namespace
