// Headless runs of the shipped game with the autoplay bot, as the command line starts them:
// the summary line, the save file left behind, exit statuses and the bot's flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/content.h"
#include "engine/storage/json_file_store.h"
#include "game/shared/save_game_manager.h"
#include "tests/apps/bricktown/app_run.h"

namespace bricktown {
namespace {

namespace fs = std::filesystem;

using apptest::Outcome;

// A headless run in a fresh data folder of the test's own.
class BotRunTest : public apptest::FreshDataDirTest {
 protected:
  BotRunTest() : FreshDataDirTest("bricktown-botrun-") {}

  Outcome Start(std::vector<std::string> args) {
    args.insert(args.end(), {"--data-dir", dir.string()});
    return apptest::Run(args);
  }
  SaveData100 Saved() const {
    return engine::JsonFileStore(dir / SaveGameManager::FILE_NAME)
        .Get("SaveData100", SaveData100{});
  }
};

TEST_F(BotRunTest, APlainRunEndsWithTheSummaryLine) {
  Outcome r = Start({"--headless", "--frames", "60", "--seed", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "level=1 coins=0 frames=60 time=1.00\n");
}

TEST_F(BotRunTest, TheBotPlaysTheFirstLevelAndTheSaveHoldsTheSecond) {
  Outcome r = Start({"--headless", "--bot", "--until-level", "2", "--seed", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  SaveData100 saved = Saved();
  EXPECT_EQ(saved.level, 2);
  EXPECT_EQ(r.out.rfind("level=2 coins=" + std::to_string(saved.coins) + " frames=", 0), 0u)
      << r.out;
}

TEST_F(BotRunTest, TheFallScenarioRetriesOnceAndEnds) {
  Outcome r = Start({"--headless", "--bot=fall", "--seed", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("level=1 coins=0 frames=", 0), 0u) << r.out;
}

TEST_F(BotRunTest, AGoalMissedWithinTheBudgetFailsWithTheReason) {
  Outcome r =
      Start({"--headless", "--bot", "--until-level", "3", "--max-frames", "300", "--seed", "1"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("level 3 was not reached within 300 frames"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.rfind("level=1 ", 0), 0u) << r.out;  // the summary still ends the run
}

// Levels 1 to 5 of the shipped content from a fresh data folder, played by the bot alone; the
// save then holds level 6, and a second run starts there (the sixth wraps to the first template).
TEST_F(BotRunTest, TheShippedLevelsOneToFiveThenTheSixthStarts) {
  Outcome first =
      Start({"--headless", "--bot", "--until-level", "6", "--seed", "1", "--max-frames", "60000"});
  ASSERT_EQ(first.status, 0) << first.err;
  SaveData100 saved = Saved();
  EXPECT_EQ(saved.level, 6);
  Outcome second = Start({"--headless", "--bot", "--until-level", "6", "--seed", "1"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out.rfind("level=6 coins=" + std::to_string(saved.coins) + " frames=", 0), 0u)
      << second.out;
}

// The benchmark's summary line tells what the player's save holds, and the benchmark leaves that
// save as it was, although the stress level's player picks up coins.
TEST_F(BotRunTest, TheBenchSummaryTellsTheSaveAndLeavesIt) {
  fs::create_directories(dir);
  const std::string save = R"({"SaveData100": {"level": 6, "coins": 76}})";
  { std::ofstream(dir / SaveGameManager::FILE_NAME) << save; }
  Outcome r = Start({"--headless", "--bench", "--frames", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nlevel=6 coins=76 frames=2 "), std::string::npos) << r.out;
  std::ifstream in(dir / SaveGameManager::FILE_NAME);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), save);
}

TEST(BotOptionsTest, BotFlagsAndTheirErrors) {
  auto ok = ParseOptions({"--headless", "--bot", "--until-level", "6", "--max-frames=900"});
  ASSERT_EQ(ok.error, "");
  EXPECT_EQ(ok.options.bot, BotKind::Play);
  EXPECT_EQ(ok.options.untilLevel, 6);
  EXPECT_EQ(ok.options.maxFrames, 900);
  EXPECT_EQ(ParseOptions({"--headless", "--bot=fall"}).options.bot, BotKind::Fall);
  EXPECT_EQ(ParseOptions({"--headless", "--bot=play"}).options.bot, BotKind::Play);
  EXPECT_TRUE(ParseOptions({"--headless", "--bench"}).options.bench);

  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--headless", "--bot=walk"}, "--bot takes play or fall"},
      {{"--headless", "--bot="}, "--bot takes play or fall"},
      {{"--bot"}, "--bot needs --headless"},
      {{"--headless", "--until-level", "3"}, "--until-level needs --bot"},
      {{"--headless", "--bot=fall", "--until-level", "3"},
       "--until-level does not go with --bot=fall"},
      {{"--headless", "--bot", "--until-level", "0"}, "--until-level takes a whole number from 1"},
      {{"--headless", "--bot", "--until-level"}, "--until-level needs a level number"},
      {{"--headless", "--bot", "--until-level", "2", "--max-frames", "-5"},
       "--max-frames takes a whole number from 1"},
      {{"--headless", "--max-frames", "10"}, "--max-frames needs a goal"},
      {{"--headless", "--bot", "--max-frames", "10"}, "--max-frames needs a goal"},
      {{"--bench"}, "--bench needs --headless"},
      {{"--headless", "--bench", "--bot"}, "--bench does not go with --bot"},
      {{"--headless", "--bench=1"}, "unknown option"},
      {{"--bench-scale"}, "--bench-scale needs --headless"},
      {{"--headless", "--bench-scale", "--bot"}, "--bench-scale does not go with --bot"},
  };
  for (auto& c : cases) {
    std::string error = ParseOptions(c.args).error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.args.back() << ": " << error;
  }
}

// Bad content anywhere the main scene pulls in (here the first level, built on its first
// frame after the loading scene's background load) ends the run with status 1 and the message.
TEST_F(BotRunTest, BadContentPulledInByTheMainSceneEndsTheRunWithItsMessage) {
  const fs::path content = dir / "content";
  fs::create_directories(dir);
  fs::copy(engine::Content::DefaultRoot(), content, fs::copy_options::recursive);
  std::ofstream(content / "templates/levels/level1.template.json")
      << R"({"name": "Level", "layer": 4294967307})";
  for (const char* scene : {"Loading", "Main"}) {
    SCOPED_TRACE(scene);
    Outcome r =
        Start({"--headless", "--frames", "30", "--scene", scene, "--content", content.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find(
            "templates/levels/level1.template.json: layer: the whole number 4294967307 is outside"),
        std::string::npos)
        << r.err;
  }
}

TEST_F(BotRunTest, ASaveThatCannotBeWrittenEndsTheRunWithTheReason) {
  fs::create_directories(dir / SaveGameManager::FILE_NAME / "in-the-way");
  Outcome r = Start({"--headless", "--frames", "5", "--scene", "Main"});
  EXPECT_EQ(r.status, SAVE_FAILED);
  EXPECT_NE(r.err.find("bricktown: the progress was not saved: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("cannot replace the file: "), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "level=1 coins=0 frames=5 time=0.08\n");  // what the file holds: nothing
}

}  // namespace
}  // namespace bricktown
