// The JSON key-value store: typed reads with defaults, atomic writes, unreadable files kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/storage/json_file_store.h"

namespace engine {
namespace {

// Runs JsonFileStore against real files in a temporary folder set as the persistent data path, so
// a bare name such as save.json resolves there. Tests plant raw text, open a store, then check
// what it returns, what it logs and which files lie beside the save: save.json.writing while a
// write is under way, save.json.unreadable, -2 and -3 for copies kept aside. Written values are
// read back through a second store, because the first would answer from memory.
struct Record {
  int level = 1;
  int coins = 0;
  // The generated reader looks up both keys and throws if one is missing or has the wrong type;
  // Get has to turn that into the default.
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(Record, level, coins)
};

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the folder, so different tests run in parallel processes
    // do not share files.
    dir = std::filesystem::temp_directory_path() /
          ("bricktown-store-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown left behind. The folder is not created again
    // here: WriteRaw does that, or the store's own write.
    std::filesystem::remove_all(dir);
    Application::SetPersistentDataPath(dir.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void WriteRaw(const std::string& text) {
    std::filesystem::create_directories(dir);
    // The unnamed stream closes at the end of the statement, so the text is on disk before a store
    // opens it.
    std::ofstream(dir / "save.json") << text;
  }
  std::filesystem::path dir;
  LogCapture log;
};

TEST_F(StoreTest, MissingFileGivesDefaultsAndWritesCreateIt) {
  JsonFileStore store("save.json");
  EXPECT_EQ(store.path(), dir / "save.json");
  Record r = store.Get("SaveData100", Record{});
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.coins, 0);
  r.coins = 3;
  store.Set("SaveData100", r);
  EXPECT_FALSE(std::filesystem::exists(dir / "save.json"));  // memory only until written
  // Nothing has created the folder yet, so this write has to make it as well.
  ASSERT_TRUE(store.WriteToFile());
  JsonFileStore again("save.json");
  EXPECT_EQ(again.Get("SaveData100", Record{}).coins, 3);
  EXPECT_FALSE(std::filesystem::exists(dir / "save.json.writing"));
}

TEST_F(StoreTest, UnreadableFileIsKeptAsideAndReported) {
  WriteRaw("{ \"SaveData100\": { \"level\": 4, ");
  JsonFileStore store("save.json");
  // The level 4 in the cut text is not salvaged: one syntax error rejects the whole file.
  EXPECT_EQ(store.Get("SaveData100", Record{}).level, 1);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("save.json: it is not valid JSON"), std::string::npos)
      << log.Errors()[0];
  EXPECT_TRUE(std::filesystem::exists(dir / "save.json.unreadable"));
  ASSERT_TRUE(store.WriteToFile());
  std::ifstream kept(dir / "save.json.unreadable");
  std::string text((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(text, "{ \"SaveData100\": { \"level\": 4, ");  // the player's old file is untouched
}

TEST_F(StoreTest, WrongShapeOfAnEntryFallsBackToTheDefault) {
  WriteRaw(R"({ "SaveData100": { "level": "five", "coins": 2 }, "other": 7 })");
  JsonFileStore store("save.json");
  EXPECT_EQ(store.Get("SaveData100", Record{}).level, 1);
  EXPECT_EQ(store.Get("other", 0), 7);
  // Only the failed conversion warns; reading "other" from the same file adds nothing.
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(StoreTest, AFailedWriteLeavesThePreviousFile) {
  JsonFileStore store("save.json");
  store.Set("a", 1);
  ASSERT_TRUE(store.WriteToFile());
  // A folder where the temporary file would go makes the write fail.
  std::filesystem::create_directories(dir / "save.json.writing");
  // The child makes the folder non-empty, so a plain remove cannot clear it out of the way.
  std::filesystem::create_directories(dir / "save.json.writing" / "x");
  store.Set("a", 2);
  EXPECT_FALSE(store.WriteToFile());
  // A fresh store reads the disk, which still has 1, while the first store holds 2 in memory.
  EXPECT_EQ(JsonFileStore("save.json").Get("a", 0), 1);
  EXPECT_FALSE(log.Errors().empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are, so kept copies can be compared byte for byte. A
// missing file reads as an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every kind of file a store cannot use: the reason is named, the old file is kept aside
// untouched and the store starts empty (and writes a good file over the old name).
TEST_F(StoreTest, FilesThatCannotBeUsedAreKeptAsideWithTheirReason) {
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"cut short", "{ \"a\": [1, 2", "it is not valid JSON"},
      {"a number beyond a double", "{ \"SaveData100\": { \"level\": 1e400 } }",
       "a number is out of range"},
      {"nested deeper than the bound",
       "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "nested more than 64 deep"},
      {"not an object", "[1, 2]", "it holds array instead of an object"},
      {"empty", "", "it is not valid JSON"},
      // A store keeps one value a key: which of two the player meant cannot be told.
      {"an entry twice", R"({"SaveData100": {"level": 2}, "SaveData100": {"level": 9}})",
       "it holds the key \"SaveData100\" twice at its top"},
      {"a field twice", R"({"SaveData100": {"level": 2, "coins": 5, "level": 9}})",
       "it holds the key \"level\" twice in /SaveData100"},
      {"a field twice deeper", R"({"a": [0, {"b": {"c": 1, "c": 1}}]})",
       "it holds the key \"c\" twice in /a/1/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    WriteRaw(c.text);
    log.Clear();
    JsonFileStore store("save.json");
    EXPECT_FALSE(store.Has("SaveData100"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(c.reason), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(ReadText(dir / "save.json.unreadable"), c.text);
    store.Set("a", 1);
    ASSERT_TRUE(store.WriteToFile());
    EXPECT_EQ(JsonFileStore("save.json").Get("a", 0), 1);
  }
}

TEST_F(StoreTest, AFileLargerThanTheBoundIsRefusedUnread) {
  WriteRaw("{}");
  // Grows the two-byte file to one byte past the bound. The padding is zeros, which would also
  // fail to parse, so the size message below shows that the size was checked first.
  fs::resize_file(dir / "save.json", JsonFileStore::MAX_FILE_BYTES + 1);  // sparse: costs no disk
  JsonFileStore store("save.json");
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("more than a store may hold"), std::string::npos)
      << log.Errors()[0];
  EXPECT_TRUE(fs::exists(dir / "save.json.unreadable"));
}

TEST_F(StoreTest, ASecondBadFileDoesNotOverwriteTheFirstKeptCopy) {
  WriteRaw("first bad");
  { JsonFileStore store("save.json"); }
  WriteRaw("second bad");
  JsonFileStore again("save.json");
  EXPECT_EQ(ReadText(dir / "save.json.unreadable"), "first bad");
  EXPECT_EQ(ReadText(dir / "save.json.unreadable-2"), "second bad");
  EXPECT_EQ(again.keptAside(), dir / "save.json.unreadable-2");
  // A usable file whose entries the caller could not use is copied, and stays in place.
  WriteRaw(R"({"a": "x"})");
  JsonFileStore third("save.json");
  // The names without a number and with -2 are taken, so this copy becomes -3.
  EXPECT_TRUE(third.KeepCopyAside("the entry was not used"));
  EXPECT_EQ(ReadText(dir / "save.json.unreadable-3"), R"({"a": "x"})");
  EXPECT_TRUE(fs::exists(dir / "save.json"));
  EXPECT_TRUE(
      log.Contains("the entry was not used; the file as it was is kept as save.json.unreadable-3"));
}

// A named pipe in the file's place would block a plain read for ever: it is refused at once,
// kept aside like any unusable file, and the next start finds a clean folder.
TEST_F(StoreTest, ANamedPipeInPlaceOfTheFileIsRefusedAtOnceAndKeptAside) {
  fs::create_directories(dir);
  ASSERT_EQ(mkfifo((dir / "save.json").c_str(), 0644), 0);
  {
    JsonFileStore store("save.json");
    EXPECT_FALSE(store.Has("a"));
    EXPECT_TRUE(log.Contains("save.json: it is a named pipe, not a regular file"));
    EXPECT_EQ(store.keptAside(), dir / "save.json.unreadable");
    store.Set("a", 1);
    EXPECT_TRUE(store.WriteToFile());
  }
  log.Clear();
  JsonFileStore again("save.json");
  EXPECT_TRUE(again.Has("a"));
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(StoreTest, AFolderInPlaceOfTheFileIsLeftAndWritesSayWhyTheyFail) {
  fs::create_directories(dir / "save.json" / "inside");
  // The list of failed writes is static and shared by all stores, so failures from earlier tests
  // in this process would upset the count below.
  JsonFileStore::ClearFailedWrites();
  JsonFileStore store("save.json");
  EXPECT_TRUE(log.Contains("save.json: it is a folder, not a file"));
  EXPECT_TRUE(fs::is_directory(dir / "save.json"));  // not the player's file: not moved
  store.Set("a", 1);
  EXPECT_FALSE(store.WriteToFile());
  auto failed = JsonFileStore::FailedWrites();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].first, (dir / "save.json").string());
  // "Success" is the usual text of an error code of zero; finding it would mean the real error was
  // lost before the message was built.
  EXPECT_EQ(failed[0].second.find("Success"), std::string::npos) << failed[0].second;
  EXPECT_NE(failed[0].second.find("cannot replace the file: "), std::string::npos)
      << failed[0].second;
  EXPECT_FALSE(fs::exists(dir / "save.json.writing"));
  // Once the way is clear, the next write succeeds and the failure is no longer reported.
  fs::remove_all(dir / "save.json");
  // The same store tries again with the entry it still holds in memory.
  EXPECT_TRUE(store.WriteToFile());
  EXPECT_TRUE(JsonFileStore::FailedWrites().empty());
}

TEST_F(StoreTest, ATemporaryFileLeftByAKilledRunIsRemovedOnOpening) {
  WriteRaw(R"({"a": 2})");
  std::ofstream(dir / "save.json.writing") << "{\"a\": 3, half";
  JsonFileStore store("save.json");
  EXPECT_EQ(store.Get("a", 0), 2);  // the last complete write
  EXPECT_FALSE(fs::exists(dir / "save.json.writing"));
  EXPECT_TRUE(log.Errors().empty());
  // The start of a run clears them from the whole folder, whichever store opens later.
  std::ofstream(dir / "gamedata.json.writing") << "{";
  fs::create_directories(dir / "folder.writing");
  // The count is 1: opening the store already removed save.json.writing, and the folder with the
  // same ending is not counted.
  EXPECT_EQ(JsonFileStore::RemoveLeftovers(dir), 1);
  EXPECT_FALSE(fs::exists(dir / "gamedata.json.writing"));
  EXPECT_TRUE(fs::exists(dir / "save.json"));
}

TEST_F(StoreTest, ASymlinkedSaveStaysALinkAndItsTargetIsReplaced) {
  fs::create_directories(dir / "elsewhere");
  std::ofstream(dir / "elsewhere" / "real.json") << R"({"a": 1})";
  // A relative link target is resolved from the link's own folder, not from the working directory.
  fs::create_symlink("elsewhere/real.json", dir / "save.json");
  JsonFileStore store("save.json");
  EXPECT_EQ(store.Get("a", 0), 1);
  store.Set("a", 5);
  ASSERT_TRUE(store.WriteToFile());
  // Renaming a new file over the link itself would turn it into a regular file, so the write has
  // to follow the link first.
  EXPECT_TRUE(fs::is_symlink(dir / "save.json"));
  EXPECT_EQ(JsonFileStore(dir / "elsewhere" / "real.json").Get("a", 0), 5);
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "real.json.writing"));
}

TEST_F(StoreTest, ReadEntriesMovesNothing) {
  WriteRaw("not json");
  std::string problem;
  EXPECT_FALSE(JsonFileStore::ReadEntries(dir / "save.json", &problem));
  EXPECT_NE(problem.find("not valid JSON"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "save.json"));
  EXPECT_FALSE(fs::exists(dir / "save.json.unreadable"));
  // A missing file is a failure here, whereas opening a store on one just gives defaults. The
  // exact match below also shows that the earlier problem text is replaced, not added to.
  EXPECT_FALSE(JsonFileStore::ReadEntries(dir / "missing.json", &problem));
  EXPECT_EQ(problem, "there is no such file");
}

}  // namespace
}  // namespace engine
