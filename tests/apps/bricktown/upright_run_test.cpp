// Headless runs on an upright phone's screen: the camera frames the level differently there, and
// the bot steers through the screen, so it must still find its way through the first levels.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/storage/json_file_store.h"
#include "game/shared/save_game_manager.h"
#include "tests/apps/bricktown/app_run.h"

namespace bricktown {
namespace {

class UprightRunTest : public apptest::FreshDataDirTest {
 protected:
  UprightRunTest() : FreshDataDirTest("bricktown-upright-") {}
};

TEST_F(UprightRunTest, TheBotFinishesTheFirstTwoLevelsOnAnUprightPhone) {
  apptest::Outcome r =
      apptest::Run({"--headless", "--bot", "--until-level", "3", "--seed", "2", "--size", "360x780",
                    "--max-frames", "30000", "--data-dir", dir.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(engine::JsonFileStore(dir / SaveGameManager::FILE_NAME)
                .Get("SaveData100", SaveData100{})
                .level,
            3);
}

}  // namespace
}  // namespace bricktown
