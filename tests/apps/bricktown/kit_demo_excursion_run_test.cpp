// The kit showcase's workers and excursion in headless runs as the command line starts them:
// from a fresh data folder the bot unlocks (which hires a worker), checks from game state that the
// worker went round its two stops carrying ore (the bot fails the run otherwise, before any
// excursion), walks into the entrance, along the level's tiles round their obstacles to the far
// portal and, back at the origin, checks that the level is gone and the entrance is back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/content.h"

#include "tests/apps/bricktown/kit_demo_run.h"

namespace bricktown {
namespace {

using apptest::Outcome;

using KitDemoExcursionRunTest = apptest::KitDemoRunTest;

TEST_F(KitDemoExcursionRunTest, TheBotSeesTheWorkerGoRoundThenCompletesAnExcursion) {
  Outcome r = Start({"--bot", "--until-excursions", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::regex_search(
      r.out, std::regex(R"(^money=\d+ unlocks=[1-3] excursions=1 frames=\d+ time=\d+\.\d\d\n$)")))
      << r.out;
}

TEST_F(KitDemoExcursionRunTest, AnExcursionGoalMissedExitsWithThreeAndSaysWhy) {
  Outcome r = Start({"--bot", "--until-excursions", "2", "--max-frames", "300"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("2 excursions were not completed within 300 frames (the frame budget, "
                       "--max-frames); 0 unlocks "
                       "and 0 excursions happened"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"( excursions=0 )"))) << r.out;
}

// A worker sent to a load stop off the meadow walks to the nearest point it can reach and never
// stands at the stop itself: the bot's check sees it from the game's state and fails the run.
TEST_F(KitDemoExcursionRunTest, AWorkerThatNeverReachesItsStopFailsTheBotsCheck) {
  namespace fs = std::filesystem;
  const fs::path content = dir / "content";
  fs::create_directories(dir);
  fs::copy(engine::Content::DefaultRoot(), content, fs::copy_options::recursive);
  const fs::path scene = content / "scenes/KitDemo.scene.json";
  std::stringstream text;
  text << std::ifstream(scene).rdbuf();
  std::string json = text.str();
  size_t stop = json.find("-10.8", json.find("\"_loadPoint\""));
  ASSERT_NE(stop, std::string::npos);
  json.replace(stop, 5, "-40.0");
  std::ofstream(scene) << json;

  Outcome r = Start({"--bot", "--until-excursions", "1", "--content", content.string()});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find(
                "the first worker did not go round within 40 s of its hire: load stop not reached"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"( excursions=0 )"))) << r.out;
}

}  // namespace
}  // namespace bricktown
