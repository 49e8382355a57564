// Headless runs of the kit showcase as the command line starts them: the bot plays the whole
// chain to an unlock from a fresh data folder, the kit's save file then holds the money and the
// unlock count in its exact shape, the next run starts from them, and a missed goal fails.
#include <gtest/gtest.h>

#include <regex>

#include "tests/apps/bricktown/kit_demo_run.h"

namespace bricktown {
namespace {

using apptest::Outcome;

using apptest::KitDemoRunTest;

TEST_F(KitDemoRunTest, TheBotUnlocksFromAFreshStartAndTheNextRunKeepsTheMoney) {
  Outcome first = Start({"--bot", "--until-unlocks", "1"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(std::regex_search(
      first.out, std::regex(R"(^money=\d+ unlocks=1 excursions=0 frames=\d+ time=\d+\.\d\d\n$)")))
      << first.out;
  long money = Field(first.out, "money");
  // Exactly the file's shape: keys then values, in the saveables list's order, one line.
  EXPECT_EQ(Saved(), R"({"keys":["kitdemo-money-5d1e2c","kitdemo-unlocks-8a40f3"],"values":[)" +
                         std::to_string(money) + ",1]}");

  Outcome second = Start({"--frames", "30"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(Field(second.out, "money"), money) << second.out;
  EXPECT_EQ(Field(second.out, "unlocks"), 0) << "unlocks counts this run's events";
  EXPECT_EQ(Saved(), R"({"keys":["kitdemo-money-5d1e2c","kitdemo-unlocks-8a40f3"],"values":[)" +
                         std::to_string(money) + ",1]}");
}

TEST_F(KitDemoRunTest, AMissedGoalExitsWithThreeAndSaysWhy) {
  Outcome r = Start({"--bot", "--until-unlocks", "1", "--max-frames", "600"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("1 unlock was not reached within 600 frames (the frame budget, "
                       "--max-frames); 0 unlocks and 0 excursions "
                       "happened"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("the bot was at \""), std::string::npos) << r.err;
  EXPECT_EQ(Field(r.out, "unlocks"), 0);
}

TEST(KitDemoOptionsTest, TheShowcaseGoalAndItsErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {{"--headless", "--scene", "KitDemo", "--bot", "--until-unlocks", "2"}, ""},
      {{"--headless", "--scene", "KitDemo", "--bot", "--until-unlocks", "2", "--max-frames", "100"},
       ""},
      {{"--headless", "--bot", "--until-unlocks", "2"},
       "--until-unlocks needs --bot and --scene KitDemo"},
      {{"--headless", "--scene", "KitDemo", "--until-unlocks", "2"}, "--until-unlocks needs --bot"},
      {{"--headless", "--scene", "KitDemo", "--bot", "--until-unlocks", "0"},
       "--until-unlocks takes a whole number from 1"},
      {{"--headless", "--scene", "KitDemo", "--bot", "--until-level", "2"},
       "--until-level does not go with --scene KitDemo"},
      {{"--headless", "--scene", "KitDemo", "--bot=fall"}, "--bot=fall is the game's scenario"},
      {{"--headless", "--scene", "KitDemo", "--bot", "--until-excursions", "1", "--max-frames",
        "100"},
       ""},
      {{"--headless", "--bot", "--until-excursions", "1"},
       "--until-excursions needs --bot and --scene KitDemo"},
      {{"--headless", "--scene", "KitDemo", "--until-excursions=1"},
       "--until-excursions needs --bot"},
      {{"--headless", "--scene", "KitDemo", "--bot", "--until-excursions", "0"},
       "--until-excursions takes a whole number from 1, not \"0\""},
      {{"--headless", "--scene", "KitDemo", "--bot", "--until-excursions", "two"},
       "--until-excursions takes a whole number from 1, not \"two\""},
      {{"--headless", "--scene", "KitDemo", "--bot", "--until-excursions"},
       "--until-excursions needs a number of excursions"},
  };
  for (const Case& c : cases) {
    ParseResult r = ParseOptions(c.args);
    if (c.error.empty())
      EXPECT_EQ(r.error, "") << c.args.back();
    else
      EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
  }
}

}  // namespace
}  // namespace bricktown
