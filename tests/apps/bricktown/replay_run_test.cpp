// Recorded runs as the command line makes and plays them: a replay ends in the recorded run's
// state, from the saves it started with; a recording that cannot match (other content, a cut
// file) is refused with a message that names the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/core/content.h"
#include "engine/storage/json_file_store.h"
#include "game/shared/save_game_manager.h"
#include "tests/apps/bricktown/app_run.h"

namespace bricktown {
namespace {

namespace fs = std::filesystem;

using apptest::Outcome;

// The lines of `text` that start with `prefix`.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
    at = end + 1;
  }
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReplayRunTest : public apptest::FreshDataDirTest {
 protected:
  ReplayRunTest() : FreshDataDirTest("bricktown-replay-") {}
  void SetUp() override {
    FreshDataDirTest::SetUp();
    fs::create_directories(dir);
    file = (dir / "run.recording").string();
  }
  // A run that records into `file`, its saves in dir/data.
  Outcome Record(std::vector<std::string> args) {
    args.insert(args.end(), {"--record", file, "--data-dir", (dir / "data").string()});
    return apptest::Run(args);
  }
  std::string file;
};

TEST_F(ReplayRunTest, AReplayOfABotRunEndsInItsStateFrameByFrame) {
  Outcome recorded =
      Record({"--headless", "--bot", "--until-level", "2", "--seed", "1", "--digest-every", "200"});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  ASSERT_EQ(Lines(recorded.out, "recording=").size(), 1u) << recorded.out;
  // A level-1 playthrough is a small file.
  EXPECT_LT(fs::file_size(file), 100u * 1024);

  Outcome replayed = apptest::Run({"--replay", file, "--digest-every", "200"});
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_FALSE(Lines(recorded.out, "frame=").empty());
  EXPECT_EQ(Lines(replayed.out, "frame="), Lines(recorded.out, "frame="));
  EXPECT_EQ(Lines(replayed.out, "state="), Lines(recorded.out, "state="));
  EXPECT_EQ(Lines(replayed.out, "level="), Lines(recorded.out, "level="));
  EXPECT_EQ(Lines(replayed.out, "level=")[0].rfind("level=2 ", 0), 0u) << replayed.out;
}

TEST_F(ReplayRunTest, AReplayStartsFromTheSavesTheRecordedRunFound) {
  fs::create_directories(dir / "data");
  SaveData100 start;
  start.level = 3;
  start.coins = 40;
  {
    engine::JsonFileStore store(dir / "data" / SaveGameManager::FILE_NAME);
    store.Set("SaveData100", start);
    ASSERT_TRUE(store.WriteToFile());
  }
  Outcome recorded = Record({"--headless", "--frames", "120", "--seed", "4", "--digest"});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  ASSERT_EQ(Lines(recorded.out, "level=3 coins=40 ").size(), 1u) << recorded.out;

  // Into a folder of its own: the recorded saves are put there, and stay for a look.
  Outcome replayed = apptest::Run({"--replay", file, "--data-dir", (dir / "again").string()});
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(Lines(replayed.out, "state="), Lines(recorded.out, "state="));
  EXPECT_EQ(Lines(replayed.out, "level="), Lines(recorded.out, "level="));
  EXPECT_TRUE(fs::exists(dir / "again" / SaveGameManager::FILE_NAME));

  // A folder that holds something already is refused: nothing of it is overwritten.
  Outcome refused = apptest::Run({"--replay", file, "--data-dir", (dir / "data").string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("is not empty"), std::string::npos) << refused.err;
}

// A recording carries the kit's save as the recorded run found it, unusable or not: the replay
// puts it back in its folder and the showcase's start keeps it aside there, as the recorded
// run's did.
TEST_F(ReplayRunTest, AReplayFromAKitSaveNested100000DeepKeepsItAsideAsTheRecordedRunDid) {
  fs::create_directories(dir / "data");
  const std::string nested =
      R"({"keys":["A"],"values":[)" + std::string(100000, '[') + std::string(100000, ']') + "]}";
  std::ofstream(dir / "data" / "gamedata.json", std::ios::binary) << nested;
  Outcome recorded = Record({"--headless", "--scene", "KitDemo", "--frames", "10", "--digest"});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_EQ(ReadFile(dir / "data" / "gamedata.json.unreadable"), nested);

  Outcome replayed = apptest::Run({"--replay", file, "--data-dir", (dir / "again").string()});
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(Lines(replayed.out, "state="), Lines(recorded.out, "state="));
  EXPECT_EQ(ReadFile(dir / "again" / "gamedata.json.unreadable"), nested);
  EXPECT_EQ(ReadFile(dir / "again" / "gamedata.json"), ReadFile(dir / "data" / "gamedata.json"));
}

// A save that is not text (here not UTF-8) cannot travel in the recording's header: it is left
// out with a warning, and the recording and its replay go on as the recorded run did.
TEST_F(ReplayRunTest, ASaveThatIsNotTextIsLeftOutOfTheRecording) {
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "gamedata.json", std::ios::binary) << "{\"keys\":[\"\xff\"]}";
  engine::LogCapture log;
  Outcome recorded = Record({"--headless", "--scene", "KitDemo", "--frames", "10", "--digest"});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_TRUE(log.Contains("gamedata.json is left out of the recording: it is not UTF-8 text"));
  Outcome replayed = apptest::Run({"--replay", file});
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(Lines(replayed.out, "state="), Lines(recorded.out, "state="));
}

TEST_F(ReplayRunTest, ARecordingOfOtherContentIsRefused) {
  const fs::path content = dir / "content";
  fs::copy(engine::Content::DefaultRoot(), content, fs::copy_options::recursive);
  Outcome recorded =
      Record({"--headless", "--frames", "30", "--seed", "2", "--content", content.string()});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  Outcome same = apptest::Run({"--replay", file, "--content", content.string()});
  EXPECT_EQ(same.status, 0) << same.err;

  std::ofstream(content / "scenes" / "Main.scene.json", std::ios::app) << " ";
  Outcome changed = apptest::Run({"--replay", file, "--content", content.string()});
  EXPECT_EQ(changed.status, 1);
  EXPECT_NE(changed.err.find("cannot replay " + file + ": it was recorded with other content"),
            std::string::npos)
      << changed.err;
  EXPECT_EQ(changed.out, "");
}

TEST_F(ReplayRunTest, ACutDamagedOrMissingRecordingGivesAClearError) {
  ASSERT_EQ(Record({"--headless", "--frames", "30", "--seed", "2"}).status, 0);
  const std::string bytes = ReadFile(file);
  struct Case {
    const char* name;
    std::string content;
    const char* says;
  } cases[] = {
      {"cut", bytes.substr(0, bytes.size() / 2), "it is cut short or damaged"},
      {"damaged", bytes.substr(0, 40) + "x" + bytes.substr(41), "it is cut short or damaged"},
      {"save file", "{\"SaveData100\": {}}", "it is not a recording"},
  };
  for (const Case& c : cases) {
    const std::string bad = (dir / c.name).string();
    std::ofstream(bad, std::ios::binary) << c.content;
    Outcome r = apptest::Run({"--replay", bad});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find("cannot replay " + bad + ": " + c.says), std::string::npos)
        << c.name << ": " << r.err;
  }
  Outcome missing = apptest::Run({"--replay", (dir / "none").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find((dir / "none").string() + ": there is no such file"),
            std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace bricktown
