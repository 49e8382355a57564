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

// A world on the shipped content with a level to put structures on.
class StructureContentTest : public ::testing::Test {
 protected:
  static engine::WorldSettings Settings() {
    engine::WorldSettings s = structures_test::FixtureSettings();
    s.contentRoot = GAME_CONTENT_DIR;
    return s;
  }
  StructureContentTest() { level->AddComponent<Level>(); }
  engine::testing::TestWorld w{Settings()};
  engine::SceneObject* level = w.Object("Level");
  engine::Content& content = w.world.content();
};

TEST_F(StructureContentTest, ShippedTemplatesLoadAndPlay) {
  auto* quarry =
      engine::Instantiate(*content.LoadTemplate("templates/structures/quarry.template.json"), level)
          ->GetComponent<Structure>();
  auto* hut = engine::Instantiate(*content.LoadTemplate("templates/structures/hut.template.json"),
                                  engine::Vector3{5, 0, 0}, engine::Quaternion::Identity(), level)
                  ->GetComponent<Structure>();
  w.Frames(2);
  ASSERT_TRUE(quarry->Mineable());
  ASSERT_EQ(quarry->Bricks().size(), 9u);
  for (int i = 0; i < 9; ++i) quarry->Hit();
  w.Frame();
  EXPECT_EQ(level->GetComponentsInChildren<Brick>().size(), 8u);  // the crystal shattered

  ASSERT_TRUE(hut->Buildable());
  EXPECT_EQ(hut->PriceTag()->priceTxt->text, "12");
  auto* bp = hut->GetComponentInChildren<StructureBlueprint>(true);
  EXPECT_EQ(bp->Count(), 9);
  auto* board = hut->GetComponentInChildren<Instructions>(true);
  ASSERT_EQ(board->parts.size(), 3u);
  EXPECT_EQ(board->parts[0]->countText->text, "5x");
  EXPECT_EQ(board->parts[2]->countText->text, "2x");
  EXPECT_EQ(hut->GetWantedBricks().size(), 3u);
  // The one buildable template laid its site out around the hut's bricks (2 wide, 0.5 deep).
  engine::Transform& area = hut->sceneObject().Find("Select")->transform();
  EXPECT_NEAR(area.localPosition().z, -0.25f - 1.05f - 0.8f, 1e-4f);
  EXPECT_NEAR(area.localScale().x, 2.6f, 1e-4f);
  EXPECT_NEAR(board->transform().localPosition().x, 1 + 1.45f, 1e-4f);
  EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();
}

// Each shipped pile frees its bricks (last in hierarchy order first) so that, laid one by one
// into the first open slot of their type, its buildings rise row by row: no brick goes into a
// slot while a lower slot is still open. The spares come last and fit nowhere.
TEST_F(StructureContentTest, PilesFeedTheirBuildingsWallsBeforeRoofs) {
  auto make = [&](const std::string& name) {
    return engine::Instantiate(
               *content.LoadTemplate("templates/structures/" + name + ".template.json"), level)
        ->GetComponent<Structure>();
  };
  struct Case {
    const char* pile;
    std::vector<const char*> buildings;
  } cases[] = {{"hut_pile", {"hut"}},
               {"hut_pile_double", {"hut", "hut"}},
               {"tower_pile", {"tower"}},
               {"hall_pile", {"hall"}}};
  for (const Case& c : cases) {
    Structure* pile = make(c.pile);
    std::vector<std::pair<Brick*, bool>>
        slots;  // the buildings' bricks in slot order, filled or not
    for (const char* b : c.buildings)
      for (auto& brick : make(b)->FindBricks()) slots.push_back({brick.Get(), false});
    std::vector<engine::Ref<Brick>> bricks = pile->FindBricks();
    size_t placed = 0;
    for (auto it = bricks.rbegin(); it != bricks.rend(); ++it) {
      auto slot = std::find_if(slots.begin(), slots.end(),
                               [&](auto& s) { return !s.second && s.first->CompareBrick(**it); });
      if (slot == slots.end()) continue;  // a spare
      float y = slot->first->transform().localPosition().y;
      for (auto& other : slots) {
        if (other.second || other.first->transform().parent() != slot->first->transform().parent())
          continue;
        EXPECT_GE(other.first->transform().localPosition().y, y - 1e-3f)
            << c.pile << ": a brick at height " << y << " before one at "
            << other.first->transform().localPosition().y;
      }
      slot->second = true;
      ++placed;
    }
    EXPECT_EQ(placed, slots.size()) << c.pile << " holds what its buildings want";
    engine::Destroy(&pile->sceneObject());
    w.Frame();
  }
}

}  // namespace
