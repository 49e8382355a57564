// The save game: defaults on a first run, and writes exactly at pause and quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "game/flow/save_game_manager.h"
#include "game/game.h"
#include "tests/testing/test_world.h"

namespace {

// Checks when the save game reaches the disk and what the next start reads back. Each test works
// in an emptied folder of its own, and a Run stands for one start of the program: letting it go
// out of scope and making another shows what survived. OnDisk reads the file past the manager, so
// memory and disk can be compared. RecordingAnalytics turns level reports into text in a vector
// that the test holds.
struct RecordingAnalytics : Kavel::Base::KavelAnalytics {
  std::vector<std::string>* log;
  explicit RecordingAnalytics(std::vector<std::string>* l) : log(l) {}
  void OnLevelStarted(int level) override { log->push_back("started " + std::to_string(level)); }
  void OnLevelCompleted(int level) override { log->push_back("completed " + std::to_string(level)); }
  void OnLevelCompleted(int, int) override {}
  void OnLevelFailed(int level) override { log->push_back("failed " + std::to_string(level)); }
  void OnLevelFailed(int, int) override {}
  void TrackDesignEvent(const std::string&, float) override {}
};

class SaveGameTest : public ::testing::Test {
 protected:
  // The test's name is part of the folder name, so tests do not see each other's saves. The folder
  // is removed but not created here; a test that plants a file must create it first.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("bricktown-save-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    engine::Application::SetPersistentDataPath(dir.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // One run of the program: a world with a save game manager in it.
  struct Run {
    engine::testing::TestWorld w;
    SaveGameManager* save;
    Run() { save = w.Object("SaveGame")->AddComponent<SaveGameManager>(); }
  };

  // Parsing throws if the file is missing or broken, and at() throws if the record is absent, so a
  // failed write fails the test instead of yielding default values.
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
  EXPECT_FALSE(std::filesystem::exists(dir / "savegame.json"));  // written at the first pause or quit
}

TEST_F(SaveGameTest, PauseAndQuitWriteTheRecordAndResumeDoesNot) {
  {
    Run run;
    run.save->AddCoins(3);
    run.w.world.SendApplicationPause(true);
    EXPECT_EQ(OnDisk().coins, 3);
    run.w.world.SendApplicationPause(false);
    // Memory now holds 3 - 1 = 2 while the file still holds 3, which lets the next checks tell
    // resume from quit.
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
  // The second run started from 5 and reached 12 in memory only, so 5 is what remains.
  Run next;
  EXPECT_EQ(next.save->Coins(), 5);
}

TEST_F(SaveGameTest, LevelDoneReportsTheLevelThenCountsItUp) {
  Run run;
  std::vector<std::string> reports;
  run.save->SetAnalytics(std::make_unique<RecordingAnalytics>(&reports));
  run.save->saveData.level = 5;
  run.save->OnLevelStarted();
  run.save->OnLevelDone();
  run.save->OnLevelFailed();
  // The failure is reported as 6 because OnLevelDone reported 5 and then raised the level.
  EXPECT_EQ(reports, (std::vector<std::string>{"started 5", "completed 5", "failed 6"}));
  EXPECT_EQ(run.save->Level(), 6);
}

TEST_F(SaveGameTest, AnUnreadableSaveStartsFreshAndKeepsTheOldFile) {
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the broken text is on disk before
  // the manager starts.
  std::ofstream(dir / "savegame.json") << "{ not json";
  Run run;
  EXPECT_EQ(run.save->Level(), 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "savegame.json.unreadable"));
  EXPECT_TRUE(run.w.log.Contains("savegame.json: it is not valid JSON"));
}

}  // namespace
