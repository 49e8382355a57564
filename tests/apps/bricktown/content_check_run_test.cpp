// bricktown --check-content: the shipped content passes; a small broken content folder fails
// with status 1 and names, per level, what makes it unwinnable or wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/apps/bricktown/app_run.h"

namespace bricktown {
namespace {

namespace fs = std::filesystem;

using apptest::Outcome;

// Runs the content check as a command line and compares its exit status and text with what the
// content should give. Check puts the switch first and a fresh data folder last around the
// caller's arguments, so a test passes only what differs, usually a content folder. The tests go
// from the shipped content to a fixture folder with known mistakes, then to a copy of that fixture
// rewritten to hold huge prices. The last test calls ParseOptions directly and runs no check.
Outcome Check(std::vector<std::string> args) {
  args.insert(args.begin(), "--check-content");
  args.insert(args.end(),
              {"--data-dir", engine::testing::FreshTempDir("bricktown-content-check").string()});
  return apptest::Run(args);
}

TEST(ContentCheckRunTest, TheShippedContentPasses) {
  Outcome r = Check({});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("level Level5: ok"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0 failed; 0 files that do not load"), std::string::npos) << r.out;
}

TEST(ContentCheckRunTest, ABrokenFolderFailsAndSaysWhatIsWrongPerLevel) {
  // Three parent_path steps climb from this source file through bricktown and apps to the tests
  // folder, so the fixture is tests/game/content_check whatever the working directory.
  const fs::path fixture =
      fs::path(__FILE__).parent_path().parent_path().parent_path() / "game" / "content_check";
  Outcome r = Check({"--content", fixture.string()});
  EXPECT_EQ(r.status, 1);
  // Compared as a whole, so the order of levels, reasons and files counts too: a reworded message
  // or a change to the fixture has to be matched here.
  const char* expected =
      "level Good: ok\n"
      "level Broken: FAILED\n"
      "  - there is no player in the level\n"
      "  - \"Shack\" costs 0: a price below 1 is never paid, so its blueprint never shows\n"
      "  - \"Shack\"'s blueprint \"Blueprint\" is authored inactive\n"
      "  - \"Shack\"'s instruction board has no row to show its 2 brick types on\n"
      "  - the prices add up to 30 coins, but the level holds only 25 (its chests and the coins "
      "lying in it)\n"
      "  - the buildings want 2 bricks like \"Blue\", but the piles and loose bricks hold 1\n"
      "  - the buildings want 4 bricks like \"Red\", but the piles and loose bricks hold 2\n"
      "file templates/typo.template.json: FAILED\n"
      "  - templates/typo.template.json: components[0].collider: no object or component has the id "
      "\"nothing\"\n"
      "content check: 2 levels, 1 failed; 1 files that do not load\n";
  EXPECT_EQ(r.out, expected);
  // A folder that does not exist also ends with status 1, but its message is looked for in the
  // error stream, not in the report.
  Outcome missing = Check({"--content", (fixture / "nowhere").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("there is no content folder at"), std::string::npos);
}

// Three structures at the highest price: their sum is beyond a 32-bit int, and still far more
// than the 75 coins of three chests.
TEST(ContentCheckRunTest, PricesAddUpWithoutOverflowing) {
  const fs::path fixture =
      fs::path(__FILE__).parent_path().parent_path().parent_path() / "game" / "content_check";
  const fs::path root = engine::testing::FreshTempDir("bricktown-content-check-prices");
  fs::copy(fixture, root / "content", fs::copy_options::recursive);
  // With the template that does not load gone, the expected summary counts 0 such files and the
  // failure comes from the level alone.
  fs::remove(root / "content" / "templates" / "typo.template.json");
  // The unnamed stream closes at the end of the statement, so the file is fully written before the
  // check reads it.
  std::ofstream(root / "content" / "assets" / "levels.asset.json")
      << R"({ "asset": "LevelGenerator", "levels": [ "levels/dear.template.json" ] })";
  std::string children = R"({ "template": "templates/player.template.json" })";
  // Each pass adds a hut, a pile and a chest at the same x (0, 4, then 8). Every piece starts with
  // a comma because the player is already the first child.
  for (int i = 0; i < 3; ++i) {
    const std::string x = std::to_string(4 * i);
    children +=
        R"(, { "template": "templates/hut.template.json", "position": [)" + x +
        R"(, 0, 3], "overrides": { "Structure": { "price": 1000000000 } } })" +
        R"(, { "template": "templates/pile.template.json", "position": [)" + x + R"(, 0, -3] })" +
        R"(, { "template": "templates/chest.template.json", "position": [)" + x + R"(, 0, -6] })";
  }
  std::ofstream(root / "content" / "levels" / "dear.template.json")
      << R"({ "name": "Dear", "components": [ { "component": "Level" } ], "children": [ )" +
             children + " ] }";
  Outcome r = Check({"--content", (root / "content").string()});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out,
            "level Dear: FAILED\n"
            "  - the prices add up to 3000000000 coins, but the level holds only 75 (its chests "
            "and the coins lying in it)\n"
            "content check: 1 levels, 1 failed; 0 files that do not load\n");
  fs::remove_all(root);
}

TEST(ContentCheckRunTest, ItRunsNoGame) {
  for (auto args : std::vector<std::vector<std::string>>{{"--check-content", "--headless"},
                                                         {"--check-content", "--frames", "3"}}) {
    EXPECT_EQ(ParseOptions(args).error,
              "--check-content runs no game: it goes with --content DIR only");
  }
}

}  // namespace
}  // namespace bricktown
