// The chest and the player read the game's tuning through GameVariables: while a main object
// exists its variables are the ones, whatever other Variables assets are loaded; without one the
// first loaded asset serves.
#include <gtest/gtest.h>

#include "foundation/base/modes/game_mode_controller.h"
#include "game/economy/game_variables.h"
#include "game/flow/main.h"
#include "tests/testing/test_world.h"

namespace {

TEST(GameVariablesTest, TheMainObjectsVariablesWinOverTheFirstLoaded) {
  engine::testing::TestWorld w;
  EXPECT_EQ(GameVariables(), nullptr);
  auto* first = w.world.content().CreateAsset<Variables>("first");
  EXPECT_EQ(GameVariables(), first);  // no main object

  auto* own = w.world.content().CreateAsset<Variables>("own");
  auto* mainObject = w.Object("Main");
  mainObject->SetActive(false);
  mainObject->AddComponent<Kavel::Base::GameModeController>();
  Main* main = mainObject->AddComponent<Main>();
  main->variables = own;
  mainObject->SetActive(true);
  EXPECT_EQ(GameVariables(), own);

  // A main object without variables has none: the first loaded asset does not stand in.
  main->variables = nullptr;
  EXPECT_EQ(GameVariables(), nullptr);
}

}  // namespace
