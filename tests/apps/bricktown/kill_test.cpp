// Real headless runs of the game killed at random instants while they play and save (SIGKILL,
// or SIGTERM followed shortly by SIGKILL), each followed by a start that must read a valid
// save: no unreadable save, no progress lost, no temporary file left after that start. The
// save carries a large extra entry so that every write takes long enough to be hit.
//   BRICKTOWN_KILL_ROUNDS=500 build/tests/apps/apps_tests --gtest_filter='KillTest.*'
// runs the long loop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/json_file_store.h"
#include "game/shared/save_game_manager.h"
#include "kit/save/save_data.h"
#include "tests/apps/bricktown/app_run.h"

namespace {

namespace fs = std::filesystem;

using bricktown::apptest::ReadText;
using bricktown::apptest::Spawn;
using bricktown::apptest::WaitStatus;

// The start after a killed run, with `args` and the data folder `dir`: it reads the save,
// removes what a killed write left and plays on; anything left beside the save is counted.
void ExpectACleanNextStart(std::vector<std::string> args, const fs::path& dir, const fs::path& log,
                           int round, int& leftovers) {
  fs::remove(log);
  args.insert(args.end(), {"--frames", "1", "--data-dir", dir.string()});
  pid_t next = Spawn(args, log);
  ASSERT_GT(next, 0);
  EXPECT_EQ(WaitStatus(next), 0) << ReadText(log);
  EXPECT_EQ(ReadText(log).find("unreadable"), std::string::npos) << ReadText(log);
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.ends_with(".writing") || name.find(".unreadable") != std::string::npos) {
      ++leftovers;
      ADD_FAILURE() << "round " << round << ": " << name << " is left after the next start";
    }
  }
}

TEST(KillTest, SavesSurviveKillsAtAnyInstant) {
  const fs::path dir = fs::temp_directory_path() / ("bricktown-kill-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path save = dir / SaveGameManager::FILE_NAME;
  {
    nlohmann::json seed = {{"SaveData100", {{"level", 1}, {"coins", 0}}},
                           {"padding", std::string(4 << 20, 'x')}};
    std::ofstream(save) << seed.dump();
  }
  const char* env = std::getenv("BRICKTOWN_KILL_ROUNDS");
  const int rounds = env ? std::atoi(env) : 10;
  std::mt19937 rng(12345);
  int lastLevel = 1, unreadable = 0, lost = 0, leftovers = 0, graceful = 0, inWrite = 0;
  long firstSave = 0;  // ms from start to the first finished level on disk
  for (int round = 0; round < rounds; ++round) {
    const fs::path log = dir / "run.log";
    fs::remove(log);
    pid_t pid = Spawn(
        {"--headless", "--bot", "--seed", std::to_string(round + 1), "--data-dir", dir.string()},
        log);
    ASSERT_GT(pid, 0);
    if (round == 0) {
      // The first run is timed until it saves a finished level: the kills of the later ones
      // fall around that, however fast this machine (or this build) runs the game.
      auto start = std::chrono::steady_clock::now();
      auto levelOnDisk = [&] {
        auto entries = engine::JsonFileStore::ReadEntries(save);
        std::vector<std::string> ignored;
        return entries ? ReadSaveData100(entries->at("SaveData100"), ignored).level : 0;
      };
      while (levelOnDisk() < 2 &&
             std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      firstSave = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(
          std::uniform_int_distribution<long>(firstSave / 2, firstSave * 3)(rng)));
    }
    if (round % 2 == 0) {
      kill(pid, SIGKILL);
    } else {
      kill(pid, SIGTERM);  // the quit writes the save: the kill lands in or around that write
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 40)(rng)));
      kill(pid, SIGKILL);
    }
    if (WaitStatus(pid) == 0) ++graceful;
    if (fs::exists(dir / (std::string(SaveGameManager::FILE_NAME) + ".writing")))
      ++inWrite;  // killed mid-write

    // Whatever the instant, the file is the last complete write.
    std::string problem;
    auto entries = engine::JsonFileStore::ReadEntries(save, &problem);
    if (!entries) {
      ++unreadable;
      ADD_FAILURE() << "round " << round << ": the save cannot be read: " << problem;
      break;
    }
    std::vector<std::string> problems;
    SaveData100 record = ReadSaveData100(entries->at("SaveData100"), problems);
    EXPECT_TRUE(problems.empty()) << "round " << round;
    if (record.level < lastLevel) {
      ++lost;
      ADD_FAILURE() << "round " << round << ": level " << record.level << " after " << lastLevel;
    }

    // The next start reads it, removes what a killed write left and plays on from there.
    ExpectACleanNextStart({"--headless"}, dir, log, round, leftovers);
    if (::testing::Test::HasFatalFailure()) return;
    auto after = engine::JsonFileStore::ReadEntries(save, &problem);
    ASSERT_TRUE(after) << problem;
    EXPECT_EQ(after->at("padding").get_ref<const std::string&>().size(), size_t{4 << 20})
        << "other entries kept";
    lastLevel = std::max(lastLevel, ReadSaveData100(after->at("SaveData100"), problems).level);
  }
  std::printf(
      "kill test: %d rounds (first level saved after %ld ms; %d killed in the middle of a write, "
      "%d ended "
      "by their SIGTERM before the SIGKILL): %d unreadable, %d lost, %d leftovers; level %d "
      "reached\n",
      rounds, firstSave, inWrite, graceful, unreadable, lost, leftovers, lastLevel);
  EXPECT_GT(lastLevel, 1) << "the first run saved no finished level within 30 s";
  fs::remove_all(dir);
}

// The kit showcase writes "gamedata.json" only when it quits (or is paused): a SIGTERM asks it
// to quit and a SIGKILL soon after lands before, in or after that write (every other round as
// soon as the write is seen under way). The file holds many
// entries of other scenes, so that each write takes long enough to be hit, and all of them must
// be there after every round; the next start must find the file whole.
TEST(KillTest, KitSavesSurviveKillsAtAnyInstant) {
  using Stackyard::Save::SaveData;
  const fs::path dir =
      fs::temp_directory_path() / ("bricktown-kitkill-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path save = dir / "gamedata.json";
  const std::string money = nlohmann::json::parse(
      std::ifstream(fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                    "content/kit_demo/variables/money.asset.json"))["_guid"];
  constexpr int OTHERS = 200000;
  {
    std::string keys, values;
    for (int i = 0; i < OTHERS; ++i) {
      keys += (i ? ",\"other-" : "\"other-") + std::to_string(i) + "\"";
      values += (i ? "," : "") + std::to_string(i);
    }
    std::ofstream(save) << R"({"keys":[)" << keys << R"(],"values":[)" << values << "]}";
  }
  const char* env = std::getenv("BRICKTOWN_KILL_ROUNDS");
  const int rounds = env ? std::atoi(env) : 10;
  std::mt19937 rng(54321);
  int broken = 0, lost = 0, leftovers = 0, graceful = 0, inWrite = 0;
  for (int round = 0; round < rounds; ++round) {
    const fs::path log = dir / "run.log";
    fs::remove(log);
    pid_t pid = Spawn({"--headless", "--scene", "KitDemo", "--bot", "--seed",
                       std::to_string(round + 1), "--data-dir", dir.string()},
                      log);
    ASSERT_GT(pid, 0);
    // Once the bot plays, the save was restored and the quit will write it.
    auto start = std::chrono::steady_clock::now();
    while (ReadText(log).find("kit bot:") == std::string::npos &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(rng)));
    kill(pid, SIGTERM);
    if (round % 2 == 0) {
      // At once when the write is seen under way (its temporary file appears), if it is.
      const auto asked = std::chrono::steady_clock::now();
      while (!fs::exists(dir / "gamedata.json.writing") &&
             std::chrono::steady_clock::now() - asked < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    } else {
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(rng)));
    }
    kill(pid, SIGKILL);
    if (WaitStatus(pid) == 0) ++graceful;
    if (fs::exists(dir / "gamedata.json.writing")) ++inWrite;

    // Whatever the instant, the file is one whole write holding every other scene's entry.
    std::vector<std::string> problems;
    SaveData data;
    try {
      data = SaveData::FromJson(ReadText(save), problems);
    } catch (const std::exception& e) {
      ++broken;
      ADD_FAILURE() << "round " << round << ": the save cannot be read: " << e.what();
      break;
    }
    EXPECT_TRUE(problems.empty()) << "round " << round << ": "
                                  << (problems.empty() ? "" : problems[0]);
    int missing = 0;
    for (int i = 0; i < OTHERS; ++i) missing += data.saves.Find("other-" + std::to_string(i)) != i;
    if (missing > 0) {
      ++lost;
      ADD_FAILURE() << "round " << round << ": " << missing << " entries of other scenes lost";
    }
    const std::string said = ReadText(log);
    if (auto at = said.find("money="); at != std::string::npos && data.saves.Find(money)) {
      EXPECT_EQ(std::stol(said.substr(at + 6)), *data.saves.Find(money))
          << "round " << round << ": the run ended and said so, so its save is on the disk";
    }

    // The next start reads it, removes what a killed write left and plays on from there.
    ExpectACleanNextStart({"--headless", "--scene", "KitDemo"}, dir, log, round, leftovers);
    if (::testing::Test::HasFatalFailure()) return;
  }
  std::printf(
      "kit kill test: %d rounds (%d killed in the middle of a write, %d ended by their SIGTERM "
      "before the SIGKILL): %d unreadable, %d with entries lost, %d leftovers\n",
      rounds, inWrite, graceful, broken, lost, leftovers);
  fs::remove_all(dir);
}

// SIGTERM alone is a quit: the frame ends, the save is written and the run ends normally.
TEST(KillTest, SigtermQuitsAndSaves) {
  const fs::path dir = fs::temp_directory_path() / ("bricktown-term-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path log = dir / "run.log";
  pid_t pid = Spawn({"--headless", "--bot", "--seed", "1", "--data-dir", dir.string()}, log);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitStatus(pid), 0) << ReadText(log);
  EXPECT_NE(ReadText(log).find("level="), std::string::npos) << ReadText(log);
  EXPECT_TRUE(engine::JsonFileStore::ReadEntries(dir / SaveGameManager::FILE_NAME));
  fs::remove_all(dir);
}

}  // namespace
