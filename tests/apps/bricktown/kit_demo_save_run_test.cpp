// The kit showcase run as the command line starts it, for its save: the bot reaches an unlock
// from a fresh data folder, "gamedata.json" then holds exactly one object of "keys" and "values"
// with the money it ended with, and the next run starts from that money.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "apps/bricktown/game_setup.h"
#include "tests/apps/bricktown/kit_demo_run.h"

namespace bricktown {
namespace {

namespace fs = std::filesystem;

class KitDemoSaveRun : public apptest::KitDemoRunTest {
 protected:
  KitDemoSaveRun() : KitDemoRunTest(1) {}
  // The summary line of a run that must succeed.
  std::string Run(std::vector<std::string> args) {
    apptest::Outcome r = Start(std::move(args));
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  static int Money(const std::string& summary) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(
        summary, m, std::regex("money=(-?[0-9]+) unlocks=([0-9]+) excursions=[0-9]+ frames=")))
        << summary;
    return m.empty() ? -1 : std::stoi(m[1]);
  }
};

TEST_F(KitDemoSaveRun, TheBotsMoneyIsSavedInTheFilesShapeAndTheNextRunStartsFromIt) {
  std::string first = Run({"--bot", "--until-unlocks", "1"});
  EXPECT_NE(first.find(" unlocks=1 "), std::string::npos) << first;
  const int money = Money(first);

  const std::string text = Saved();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of(" \n"), std::string::npos)
      << "written without spaces or line breaks: " << text;
  auto j = nlohmann::ordered_json::parse(text);
  ASSERT_TRUE(j.is_object());
  ASSERT_EQ(j.size(), 2u) << text;
  EXPECT_EQ(j.begin().key(), "keys");
  EXPECT_EQ(std::next(j.begin()).key(), "values");
  ASSERT_EQ(j["keys"].size(), j["values"].size());
  ASSERT_GE(j["keys"].size(), 1u);
  for (auto& k : j["keys"]) EXPECT_TRUE(k.is_string());
  bool moneyFound = false;
  for (auto& v : j["values"]) {
    ASSERT_TRUE(v.is_number_integer());
    moneyFound = moneyFound || v.get<int>() == money;
  }
  EXPECT_TRUE(moneyFound) << "the money " << money << " is among the saved values: " << text;

  // The next run, untouched, ends with the money it restored (nothing earns without the bot).
  std::string second = Run({"--frames", "30"});
  EXPECT_EQ(Money(second), money) << second;
}

// A save that cannot be written ends the run with the reason, told once.
TEST_F(KitDemoSaveRun, ASaveThatCannotBeWrittenEndsTheRunWithTheReasonOnce) {
  // A folder where the file is written before it replaces the old one.
  fs::create_directories(dir / "gamedata.json.writing" / "in-the-way");
  apptest::Outcome r = Start({"--frames", "10"});
  EXPECT_EQ(r.status, SAVE_FAILED) << r.err;
  const std::string said = "bricktown: the progress was not saved: ";
  const size_t at = r.err.find(said);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(said, at + 1), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("gamedata.json"), std::string::npos) << r.err;
}

// The showcase's money identifier, as its asset file gives it.
std::string MoneyGuid() {
  fs::path file = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                  "content" / "kit_demo" / "variables" / "money.asset.json";
  return nlohmann::json::parse(std::ifstream(file))["_guid"].get<std::string>();
}

TEST_F(KitDemoSaveRun, HandWrittenAndUnreadableFilesStartTheShowcaseAsTheyShould) {
  const std::string money = MoneyGuid();
  struct Case {
    std::string file;
    int money;
    bool keptAside;
    bool othersKept;  // "somebody-else" is in the next save
  } cases[] = {
      // an identifier the showcase does not know belongs to someone else: written back
      {R"({"keys":["somebody-else",")" + money + R"("],"values":[5,77]})", 77, false, true},
      // a value that cannot be used costs only its own variable; the file is copied aside
      {R"({"keys":["somebody-else",")" + money + R"("],"values":[5,"77"]})", 0, true, true},
      // three keys, two values: the first two pairs are restored, the file is copied aside
      {R"({"keys":[")" + money + R"(","somebody-else","extra"],"values":[42,3]})", 42, true, true},
      // not the file's shape
      {R"({"keys":[")" + money + R"("],"values":[77)", 0, true, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "gamedata.json", std::ios::binary) << c.file;
    EXPECT_EQ(Money(Run({"--frames", "10"})), c.money);
    EXPECT_EQ(fs::exists(dir / "gamedata.json.unreadable"), c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(apptest::ReadText(dir / "gamedata.json.unreadable"), c.file);
    }
    const std::string saved = Saved();
    EXPECT_EQ(saved.find("\"somebody-else\"") != std::string::npos, c.othersKept) << saved;
    EXPECT_NE(saved.find("\"" + money + "\""), std::string::npos) << saved;
  }
}

// The game started as a player starts it, on a save nested far deeper than any reader's stack
// could follow: it starts, keeps the file aside with the place of the problem, and the next
// start is clean.
TEST_F(KitDemoSaveRun, ASaveNested100000DeepStartsTheGameAndIsKeptAside) {
  const std::string nested =
      R"({"keys":["A"],"values":[)" + std::string(100000, '[') + std::string(100000, ']') + "]}";
  fs::create_directories(dir);
  std::ofstream(dir / "gamedata.json", std::ios::binary) << nested;
  const std::vector<std::string> start = {"--headless", "--scene",    "KitDemo",   "--frames",
                                          "10",         "--data-dir", dir.string()};
  const fs::path log = fs::temp_directory_path() / (dir.filename().string() + ".log");
  apptest::Outcome first = apptest::RunProgram(start, log);
  EXPECT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("gamedata.json: line 1, column 87: lists and objects are nested more "
                           "than 64 deep"),
            std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("kept as gamedata.json.unreadable"), std::string::npos) << first.out;
  EXPECT_EQ(apptest::ReadText(dir / "gamedata.json.unreadable"), nested);
  const std::string fresh = Saved();
  EXPECT_EQ(fresh.rfind(R"({"keys":[")", 0), 0u) << fresh;

  apptest::Outcome next = apptest::RunProgram(start, log);
  EXPECT_EQ(next.status, 0) << next.out;
  EXPECT_EQ(next.out.find("unreadable"), std::string::npos) << next.out;
  EXPECT_FALSE(fs::exists(dir / "gamedata.json.unreadable-2"));
  EXPECT_EQ(Saved(), fresh);
  fs::remove(log);
}

}  // namespace
}  // namespace bricktown
