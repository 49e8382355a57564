// Recorded runs as the command line makes and plays them: a replay ends in the recorded run's
// state, from the saves it started with; a recording that cannot match (other content, a cut
// file) or holds values beyond a recording's bounds is refused with a message that names the
// file; a replay stopped by signals leaves no temporary folder behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/content.h"
#include "engine/core/recording.h"
#include "engine/storage/json_file_store.h"
#include "game/shared/save_game_manager.h"
#include "tests/apps/bricktown/app_run.h"

extern char** environ;

namespace bricktown {
namespace {

namespace fs = std::filesystem;

using apptest::Outcome;

// The lines of `text` that start with `prefix`.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  // Walks the text by newline positions. A last line without a newline still counts: its end
  // becomes the text's size, so the next start lies past it and the loop stops. Empty text gives
  // an empty list.
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // rfind from position 0 can match only at the line's start, so a prefix found further along
    // the line does not count.
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
    at = end + 1;
  }
  return out;
}

std::string ReadFile(const fs::path& p) {
  // Binary mode keeps the bytes as they are on disk, since the damage test cuts and patches them
  // by offset. A file that cannot be opened reads as an empty string.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReplayRunTest : public apptest::FreshDataDirTest {
 protected:
  ReplayRunTest() : FreshDataDirTest("bricktown-replay-") {}
  void SetUp() override {
    // The base class goes first; the folder is then made here because the recording is written
    // straight into it, before any run has created it.
    FreshDataDirTest::SetUp();
    fs::create_directories(dir);
    file = (dir / "run.recording").string();
  }
  // A run that records into `file`, its saves in dir/data.
  Outcome Record(std::vector<std::string> args) {
    // The saves get a subfolder, apart from the recording, so a test can fill it before the run.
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

  // No bot, goal or seed is given here: the recording supplies them. The digest interval is
  // repeated so that both runs print their "frame=" lines at the same frames.
  Outcome replayed = apptest::Run({"--replay", file, "--digest-every", "200"});
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  // Two empty lists would compare equal below, so the recorded run must have printed some digests
  // first.
  EXPECT_FALSE(Lines(recorded.out, "frame=").empty());
  EXPECT_EQ(Lines(replayed.out, "frame="), Lines(recorded.out, "frame="));
  EXPECT_EQ(Lines(replayed.out, "state="), Lines(recorded.out, "state="));
  EXPECT_EQ(Lines(replayed.out, "level="), Lines(recorded.out, "level="));
  // The space after the 2 keeps a level such as 20 from matching.
  EXPECT_EQ(Lines(replayed.out, "level=")[0].rfind("level=2 ", 0), 0u) << replayed.out;
}

TEST_F(ReplayRunTest, AReplayStartsFromTheSavesTheRecordedRunFound) {
  fs::create_directories(dir / "data");
  SaveData100 start;
  start.level = 3;
  start.coins = 40;
  {
    // The inner block ends the store's life before the run opens the same file.
    engine::JsonFileStore store(dir / "data" / SaveGameManager::FILE_NAME);
    store.Set("SaveData100", start);
    ASSERT_TRUE(store.WriteToFile());
  }
  Outcome recorded = Record({"--headless", "--frames", "120", "--seed", "4", "--digest"});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  // No bot plays in these 120 frames, so the summary still shows level 3 and 40 coins, which
  // proves that the run loaded the save written above.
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
  // A private copy of the content, so that the edit below does not touch what other tests load.
  const fs::path content = dir / "content";
  fs::copy(engine::Content::DefaultRoot(), content, fs::copy_options::recursive);
  Outcome recorded =
      Record({"--headless", "--frames", "30", "--seed", "2", "--content", content.string()});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  // The unchanged copy replays, so the refusal further down comes from the edit alone and not from
  // the folder being a different one.
  Outcome same = apptest::Run({"--replay", file, "--content", content.string()});
  EXPECT_EQ(same.status, 0) << same.err;

  // One space after the end of the JSON leaves its meaning as it was, yet it already counts as
  // other content. The temporary stream closes at the end of the statement, so the space is on
  // disk before the replay.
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
  // "cut" keeps the first half of the bytes, "damaged" swaps the single byte at offset 40 and
  // keeps the length, and "save file" is sound JSON of another kind, which gets its own message.
  // The recording must be at least 41 bytes long, or substr(41) throws.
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
    // The case's name doubles as its file name, so the good recording is left alone and the
    // expected message can hold the exact path.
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

// A recorded file taken apart where its header ends, changed and sealed again (the checksum is
// the 64-bit FNV-1a of everything before it).
struct RecordingBytes {
  static constexpr size_t MAGIC_SIZE = 20;  // "bricktown-recording\n"
  nlohmann::json header;
  std::string frames;  // everything after the header, without the checksum

  explicit RecordingBytes(const std::string& file) {
    size_t at = MAGIC_SIZE;
    uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
      const auto b = static_cast<uint8_t>(file[at++]);
      length |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) break;
    }
    header = nlohmann::json::parse(file.substr(at, length));
    frames = file.substr(at + length, file.size() - 8 - at - length);
  }
  std::string Sealed() const {
    const std::string text = header.dump();
    std::string out = "bricktown-recording\n";
    uint64_t v = text.size();
    for (; v >= 0x80; v >>= 7) out += static_cast<char>((v & 0x7f) | 0x80);
    out += static_cast<char>(v);
    out += text + frames;
    const uint64_t sum = engine::Fnv1a64(out.data(), out.size());
    for (int i = 0; i < 8; ++i) out += static_cast<char>((sum >> (8 * i)) & 0xff);
    return out;
  }
};

void PutFloat(std::string& bytes, size_t at, float value) {
  std::memcpy(&bytes[at], &value, sizeof value);
}

// A replay is given only what a run can be given: whatever the file says, a screen size, a frame
// time, a start file's name or a number of frames beyond the bounds is refused before anything
// is played or written, and the message names the recording and the field.
TEST_F(ReplayRunTest, ValuesBeyondTheBoundsAreRefusedNamingTheRecordingAndTheField) {
  ASSERT_EQ(Record({"--headless", "--frames", "30", "--seed", "2"}).status, 0);
  const RecordingBytes recorded(ReadFile(file));
  // The first frame record: no idle frames before it, its frame time and its screen size, then
  // 29 idle frames, the end marker and the count.
  ASSERT_EQ(recorded.frames.substr(0, 2), std::string("\0\3", 2));
  ASSERT_EQ(recorded.frames.substr(recorded.frames.size() - 3), "\x1d\x80\x1e");
  struct Case {
    const char* name;
    std::function<void(RecordingBytes&)> change;
    const char* says;
  } cases[] = {
      {"nul-name", [](RecordingBytes& r) { r.header["startFiles"][std::string("a\0b", 3)] = "{}"; },
       "its header is broken: \"startFiles\" names \"a\\u0000b\", which is not a plain file name"},
      {"climbing-name",
       [](RecordingBytes& r) { r.header["startFiles"]["../savegame.json"] = "{}"; },
       "its header is broken: \"startFiles\" names \"../savegame.json\""},
      {"size-zero",
       [](RecordingBytes& r) {
         r.header["size"] = {0, 720};
       },
       "its header is broken: \"size\" is not [width, height] in pixels from 1 to 16384"},
      {"size-minus-one",
       [](RecordingBytes& r) {
         r.header["size"] = {1280, -1};
       },
       "its header is broken: \"size\""},
      {"frame-time", [](RecordingBytes& r) { PutFloat(r.frames, 2, 1e30f); },
       "frame 1's frame time is 1e+30 s, outside 0 to 604800 s"},
      {"screen-zero", [](RecordingBytes& r) { PutFloat(r.frames, 6, 0); },
       "frame 1's screen size is 0 x 720"},
      {"screen-minus-one", [](RecordingBytes& r) { PutFloat(r.frames, 10, -1); },
       "frame 1's screen size is 1280 x -1"},
      {"ten-million-frames",
       [](RecordingBytes& r) {
         r.frames.resize(r.frames.size() - 3);
         r.frames += "\xff\xac\xe2\x04\x80\x80\xad\xe2\x04";  // 9,999,999 idle; 10,000,000 frames
       },
       "frame 1 is followed by 9999999 idle frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBytes changed = recorded;
    c.change(changed);
    const std::string bad = (dir / c.name).string();
    std::ofstream(bad, std::ios::binary) << changed.Sealed();
    Outcome r = apptest::Run({"--replay", bad, "--data-dir", (dir / "replayed").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot replay " + bad + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "replayed")) << "nothing is written for a refused recording";
    fs::remove_all(dir / "replayed");
  }
  // The file as it was still plays back.
  const std::string same = (dir / "same").string();
  std::ofstream(same, std::ios::binary) << recorded.Sealed();
  EXPECT_EQ(apptest::Run({"--replay", same}).status, 0);
}

// The replay folders in `tmp`.
std::vector<fs::path> ReplayFolders(const fs::path& tmp) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(tmp, ec))
    if (e.path().filename().string().rfind("bricktown-replay-", 0) == 0) found.push_back(e.path());
  return found;
}

// The game replaying `recording` in a process of its own, its temporary folders in `tmp`.
pid_t StartReplay(const std::string& recording, const fs::path& tmp) {
  std::string exe = BRICKTOWN_EXE, flag = "--replay", file = recording;
  std::vector<char*> argv = {exe.data(), flag.data(), file.data(), nullptr};
  std::vector<std::string> env = {"TMPDIR=" + tmp.string()};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// A replay in a fresh folder of its own leaves none behind when a signal stops it: one SIGTERM
// stops it at the end of its frame; a second quit signal ends the process on the signal at once,
// and the folder goes first. The recording is a short run followed by 300,000 idle frames, so
// the replay is still playing when the signals come.
TEST_F(ReplayRunTest, AReplayStoppedBySignalsRemovesItsDataFolder) {
  ASSERT_EQ(Record({"--headless", "--frames", "30", "--seed", "2"}).status, 0);
  RecordingBytes longer(ReadFile(file));
  ASSERT_EQ(longer.frames.substr(longer.frames.size() - 3), "\x1d\x80\x1e");
  longer.frames.resize(longer.frames.size() - 3);  // up to the end of the first frame record
  uint64_t idle = 29, total = 1;
  auto varint = [&](uint64_t v) {
    for (; v >= 0x80; v >>= 7) longer.frames += static_cast<char>((v & 0x7f) | 0x80);
    longer.frames += static_cast<char>(v);
  };
  for (int i = 0; i < 300; ++i) {  // a record that repeats the frame time, after 1,000 idle ones
    varint(idle);
    longer.frames += '\x01';
    longer.frames += longer.frames.substr(2, 4);
    total += idle + 1;
    idle = 1000;
  }
  varint(idle);
  longer.frames += '\x80';
  varint(total + idle);
  const std::string replay = (dir / "long.recording").string();
  std::ofstream(replay, std::ios::binary) << longer.Sealed();

  const struct {
    const char* what;
    std::vector<int> signals;
  } cases[] = {{"SIGTERM", {SIGTERM}}, {"SIGTERM and SIGINT", {SIGTERM, SIGINT}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    pid_t pid = StartReplay(replay, tmp);
    ASSERT_GT(pid, 0);
    // Its folder is made once the recording is read; the signals come right after.
    for (int polls = 0; polls < 5000 && ReplayFolders(tmp).empty(); ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const bool made = !ReplayFolders(tmp).empty();
    for (int signal : c.signals) kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(made) << "the replay made no data folder";
    if (c.signals.size() == 1)
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    else
      EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(ReplayFolders(tmp), std::vector<fs::path>{});
    fs::remove_all(tmp);
  }
}

}  // namespace
}  // namespace bricktown
