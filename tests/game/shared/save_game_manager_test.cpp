// The save game: defaults on a first run, and writes exactly at pause and quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "game/game.h"
#include "game/shared/save_game_manager.h"
#include "tests/testing/test_world.h"

namespace {

// Plays the save game against real files: a Run stands for one session of the program, and a
// second Run in the same test starts from what the first left on disk. Tests change coins or level
// through the manager, send pause or quit through the world, then parse savegame.json themselves,
// so file and memory are checked apart. The fixture points the persistent data path at a directory
// of the test's own before a Run is built. The recorder turns the one-argument level reports into
// strings, so that their order can be compared.
struct RecordingAnalytics : Kavel::Base::KavelAnalytics {
  std::vector<std::string>* log;
  explicit RecordingAnalytics(std::vector<std::string>* l) : log(l) {}
  void OnLevelStarted(int level) override { log->push_back("started " + std::to_string(level)); }
  void OnLevelCompleted(int level) override {
    log->push_back("completed " + std::to_string(level));
  }
  void OnLevelCompleted(int, int) override {}
  void OnLevelFailed(int level) override { log->push_back("failed " + std::to_string(level)); }
  void OnLevelFailed(int, int) override {}
  void TrackDesignEvent(const std::string&, float) override {}
};

class SaveGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test so that tests do not read each other's save. SetUp clears it as
    // well as TearDown, since a run that was killed may have left a file behind.
    dir = std::filesystem::temp_directory_path() /
          ("bricktown-save-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    engine::Application::SetPersistentDataPath(dir.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // One run of the program: a world with a save game manager in it.
  struct Run {
    engine::testing::TestWorld w;
    SaveGameManager* save;
    // The component lives in w, so save is valid only as long as this Run. Ending the Run's scope
    // without a notice first plays a program that simply stops.
    Run() { save = w.Object("SaveGame")->AddComponent<SaveGameManager>(); }
  };

  // Throws when the file is missing, is not JSON or lacks the key, which gtest reports as a
  // failure of the test.
  SaveData100 OnDisk() {
    std::ifstream in(dir / "savegame.json");
    auto j = nlohmann::json::parse(in);
    return j.at("SaveData100").get<SaveData100>();
  }
  std::filesystem::path dir;
};

TEST_F(SaveGameTest, AFreshInstallStartsAtLevelOneWithNoCoins) {
  Run run;
  EXPECT_EQ(SaveGameManager::Instance(), run.save);
  EXPECT_EQ(run.save->Level(), 1);
  EXPECT_EQ(run.save->Coins(), 0);
  EXPECT_FALSE(
      std::filesystem::exists(dir / "savegame.json"));  // written at the first pause or quit
}

TEST_F(SaveGameTest, PauseAndQuitWriteTheRecordAndResumeDoesNot) {
  {
    Run run;
    run.save->AddCoins(3);
    run.w.world.SendApplicationPause(true);
    EXPECT_EQ(OnDisk().coins, 3);
    run.w.world.SendApplicationPause(false);
    // Memory now holds 2 while the file holds 3, so the checks below can tell an old file from the
    // one that quit writes.
    run.save->UseCoins(1);
    EXPECT_EQ(OnDisk().coins, 3);  // resume writes nothing
    run.w.world.SendApplicationQuit();
    EXPECT_EQ(OnDisk().coins, 2);
  }
  Run next;
  EXPECT_EQ(next.save->Coins(), 2);
}

TEST_F(SaveGameTest, ChangesWithoutAPauseOrQuitAreNotWritten) {
  {
    Run run;
    run.save->AddCoins(5);
    run.w.world.SendApplicationQuit();
  }
  {
    Run run;
    run.save->AddCoins(7);  // the program ends without a notice
  }
  // The second run loaded 5 and reached 12 in memory. Reading 5 here shows that tearing down a
  // world does not save either.
  Run next;
  EXPECT_EQ(next.save->Coins(), 5);
}

TEST_F(SaveGameTest, LevelDoneIsWrittenAtOnce) {
  Run run;
  run.save->AddCoins(4);
  run.save->OnLevelDone();
  // A crash or a closed tab right after the level keeps it: the file already holds it.
  EXPECT_EQ(OnDisk().level, 2);
  EXPECT_EQ(OnDisk().coins, 4);
}

// Each field is read on its own: what is usable is kept, the rest takes its default or is
// clamped, the log says which, and the file as it was is kept aside before it is overwritten.
TEST_F(SaveGameTest, RecordsAreReadFieldByField) {
  struct Case {
    const char* record;
    int level, coins;
    const char* logged;  // nullptr: the record is used as it stands
  };
  // The type check comes before the range check. 2.5 is no whole number, so level takes its
  // default 1 and coins keep 7; 1e30 is whole but too large, so it is clamped to MAX_COINS.
  // 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if squeezed
  // into a signed integer.
  const Case cases[] = {
      {R"({"level": 3, "coins": 40})", 3, 40, nullptr},
      {R"({"level": 3})", 3, 0, "\"coins\" is missing; using 0"},
      {R"({"level": 3, "coins": "40"})", 3, 0, "\"coins\" is \"40\", not a whole number"},
      {R"({"level": 2.5, "coins": 7})", 1, 7, "\"level\" is 2.5, not a whole number"},
      {R"({"level": 4, "coins": 1e30})", 4, SaveData100::MAX_COINS,
       "outside -1000000000 to 1000000000"},
      {R"({"level": 0, "coins": 5})", 1, 5, "\"level\" is 0, outside 1 to 1000000"},
      {R"({"level": 2147483647, "coins": 5})", SaveData100::MAX_LEVEL, 5,
       "\"level\" is 2147483647"},
      {R"({"level": 9, "coins": 18446744073709551615})", 9, SaveData100::MAX_COINS,
       "\"coins\" is 18446744073709551615"},
      {R"(["level", 3])", 1, 0, "the record is array, not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // All cases share one test name and so one directory; without this, a case would find the save
    // and the kept file of the case before it.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Joined as text, not built as JSON, so that spellings such as 1e30 reach the reader unchanged
    // and the kept file can be compared byte for byte.
    const std::string text = std::string(R"({"SaveData100": )") + c.record + "}";
    // The temporary stream closes at the end of this statement, so the text is on disk before Run
    // opens the file.
    std::ofstream(dir / "savegame.json") << text;
    {
      Run run;
      EXPECT_EQ(run.save->Level(), c.level);
      EXPECT_EQ(run.save->Coins(), c.coins);
      if (c.logged) {
        EXPECT_TRUE(run.w.log.Contains(c.logged));
        std::ifstream kept(dir / "savegame.json.unreadable");
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), text);
      } else {
        EXPECT_TRUE(run.w.log.Texts(engine::LogLevel::Warning).empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "savegame.json.unreadable"));
      }
      run.w.world.SendApplicationQuit();
    }
    // Quit has replaced the faulty record with the values in use, so the next start reads a sound
    // one.
    EXPECT_EQ(OnDisk().level, c.level);
    EXPECT_EQ(OnDisk().coins, c.coins);
  }
}

TEST_F(SaveGameTest, CountsSaturateInsteadOfWrapping) {
  Run run;
  run.save->saveData.coins = SaveData100::MAX_COINS - 1;
  // In plain int this sum would overflow: 999999999 + 2147483647 is past 2147483647.
  run.save->AddCoins(std::numeric_limits<int>::max());
  EXPECT_EQ(run.save->Coins(), SaveData100::MAX_COINS);
  // Taking away a negative amount adds to the balance, and the smallest int has no positive
  // counterpart in int, so negating it first would overflow.
  run.save->UseCoins(std::numeric_limits<int>::min());
  EXPECT_EQ(run.save->Coins(), SaveData100::MAX_COINS);
  run.save->saveData.coins = 0;
  run.save->UseCoins(1);  // spending does not check the balance
  EXPECT_EQ(run.save->Coins(), -1);
  run.save->saveData.level = SaveData100::MAX_LEVEL;
  run.save->OnLevelDone();
  EXPECT_EQ(run.save->Level(), SaveData100::MAX_LEVEL);
}

TEST_F(SaveGameTest, LevelDoneReportsTheLevelThenCountsItUp) {
  Run run;
  std::vector<std::string> reports;
  // The manager takes ownership of the recorder; the test reads the reports from its own vector.
  run.save->SetAnalytics(std::make_unique<RecordingAnalytics>(&reports));
  run.save->saveData.level = 5;
  run.save->OnLevelStarted();
  run.save->OnLevelDone();
  // The level was counted up from 5 to 6 by the call before, so this failure is reported for 6.
  run.save->OnLevelFailed();
  EXPECT_EQ(reports, (std::vector<std::string>{"started 5", "completed 5", "failed 6"}));
  EXPECT_EQ(run.save->Level(), 6);
}

TEST_F(SaveGameTest, AnUnreadableSaveStartsFreshAndKeepsTheOldFile) {
  // Unlike a bad field, a doubled key spoils the whole file: in the last case level 7 is readable,
  // yet the run starts at 1.
  const struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"{ not json", "savegame.json: it is not valid JSON"},
      // Which of the two the player had cannot be told: neither is taken.
      {R"({"SaveData100": {"level": 7, "coins": 3}, "SaveData100": {"level": 2, "coins": 0}})",
       "savegame.json: it holds the key \"SaveData100\" twice"},
      {R"({"SaveData100": {"level": 7, "coins": 3, "coins": 900}})",
       "savegame.json: it holds the key \"coins\" twice in /SaveData100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "savegame.json") << c.text;
    {
      Run run;
      EXPECT_EQ(run.save->Level(), 1);
      EXPECT_EQ(run.save->Coins(), 0);
      EXPECT_TRUE(run.w.log.Contains(c.logged));
      std::ifstream kept(dir / "savegame.json.unreadable");
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), c.text);
      run.w.world.SendApplicationQuit();
    }
    EXPECT_EQ(OnDisk().level, 1) << "the next save is a fresh one beside the kept file";
  }
}

}  // namespace
