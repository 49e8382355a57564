// The JSON key-value store: typed reads with defaults, atomic writes, unreadable files kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/storage/json_file_store.h"

namespace engine {
namespace {

struct Record {
  int level = 1;
  int coins = 0;
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(Record, level, coins)
};

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("bricktown-store-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    Application::SetPersistentDataPath(dir.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void WriteRaw(const std::string& text) {
    std::filesystem::create_directories(dir);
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
  ASSERT_TRUE(store.WriteToFile());
  JsonFileStore again("save.json");
  EXPECT_EQ(again.Get("SaveData100", Record{}).coins, 3);
  EXPECT_FALSE(std::filesystem::exists(dir / "save.json.writing"));
}

TEST_F(StoreTest, UnreadableFileIsKeptAsideAndReported) {
  WriteRaw("{ \"SaveData100\": { \"level\": 4, ");
  JsonFileStore store("save.json");
  EXPECT_EQ(store.Get("SaveData100", Record{}).level, 1);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("save.json: it is not valid JSON"), std::string::npos) << log.Errors()[0];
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
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(StoreTest, AFailedWriteLeavesThePreviousFile) {
  JsonFileStore store("save.json");
  store.Set("a", 1);
  ASSERT_TRUE(store.WriteToFile());
  // A folder where the temporary file would go makes the write fail.
  std::filesystem::create_directories(dir / "save.json.writing");
  std::filesystem::create_directories(dir / "save.json.writing" / "x");
  store.Set("a", 2);
  EXPECT_FALSE(store.WriteToFile());
  EXPECT_EQ(JsonFileStore("save.json").Get("a", 0), 1);
  EXPECT_FALSE(log.Errors().empty());
}

}  // namespace
}  // namespace engine
