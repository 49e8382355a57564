// The kit showcase's workers and excursion in headless runs as the command line starts them:
// from a fresh data folder the bot unlocks (which hires a worker), checks from game state that the
// worker went round its two stops carrying ore (the bot fails the run otherwise, before any
// excursion), walks into the entrance, along the level's tiles round their obstacles to the far
// portal and, back at the origin, checks that the level is gone and the entrance is back.
#include <gtest/gtest.h>

#include <regex>

#include "tests/apps/app_run.h"

namespace bricktown {
namespace {

using apptest::Outcome;

class KitDemoExcursionRunTest : public apptest::FreshDataDirTest {
 protected:
  KitDemoExcursionRunTest() : FreshDataDirTest("bricktown-kitdemo-excursion-") {}

  Outcome Start(std::vector<std::string> args) {
    args.insert(args.begin(), {"--headless", "--scene", "KitDemo", "--seed", "5"});
    args.insert(args.end(), {"--data-dir", dir.string()});
    return apptest::Run(args);
  }
};

TEST_F(KitDemoExcursionRunTest, TheBotSeesTheWorkerGoRoundThenCompletesAnExcursion) {
  Outcome r = Start({"--bot", "--until-excursions", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(^money=\d+ unlocks=[1-3] excursions=1 frames=\d+ time=\d+\.\d\d\n$)")))
      << r.out;
}

TEST_F(KitDemoExcursionRunTest, AnExcursionGoalMissedExitsWithThreeAndSaysWhy) {
  Outcome r = Start({"--bot", "--until-excursions", "2", "--max-frames", "300"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("2 excursions were not completed within 300 frames (the frame budget, --max-frames); 0 unlocks "
                       "and 0 excursions happened"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"( excursions=0 )"))) << r.out;
}

}  // namespace
}  // namespace bricktown
