// Headless runs of the program, as the command line starts them, in a small scene of the kit's
// test content: the kit's "gamedata.json" written on quit in exactly its shape, restored by the
// next run, hand-written files restored pair by pair, unreadable files kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/bricktown/options.h"
#include "apps/bricktown/run.h"
#include "engine/core/log.h"

namespace bricktown {
namespace {

namespace fs = std::filesystem;

const fs::path KIT_TEST_CONTENT =
    fs::path(__FILE__).parent_path().parent_path().parent_path() / "kit" / "content";

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class KitSaveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("bricktown-kitsaverun-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // One run of the scene "KitSave": money "A" (first start 50) and count "B" (first start 0).
  int Run(std::string* err = nullptr) {
    auto parsed =
        ParseOptions({"--headless", "--frames", "5", "--content", KIT_TEST_CONTENT.string(),
                      "--scene", "KitSave", "--data-dir", dir.string()});
    EXPECT_EQ(parsed.error, "");
    std::ostringstream out, errors;
    int status = RunHeadless(parsed.options, out, errors);
    if (err) *err = errors.str();
    return status;
  }
  void Write(const std::string& text) {
    fs::create_directories(dir);
    std::ofstream(dir / "gamedata.json", std::ios::binary) << text;
  }
  std::string Saved() const { return ReadText(dir / "gamedata.json"); }
  fs::path dir;
};

TEST_F(KitSaveRun, AFreshRunSavesTheInitialValuesAndTheNextRunRestoresThem) {
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Saved(), R"({"keys":["A","B"],"values":[50,0]})");
  Write(R"({"keys":["A","B"],"values":[777,5]})");  // as a played run would leave it
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Saved(), R"({"keys":["A","B"],"values":[777,5]})");  // restored, then saved again
}

TEST_F(KitSaveRun, HandWrittenFilesKeepWhatTheSceneDoesNotList) {
  Write(R"({"keys":["Z","A"],"values":[9,130]})");  // an identifier of another scene
  ASSERT_EQ(Run(), 0);
  // the listed A and B first (B missing: it keeps 0), then the file's other entries
  EXPECT_EQ(Saved(), R"({"keys":["A","B","Z"],"values":[130,0,9]})");
  EXPECT_FALSE(fs::exists(dir / "gamedata.json.unreadable"));
  Write(R"({"keys":["Z","A","B"],"values":[9,"130",5]})");  // one value that cannot be used
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Saved(), R"({"keys":["A","B","Z"],"values":[50,5,9]})");  // A starts from 50
  EXPECT_EQ(ReadText(dir / "gamedata.json.unreadable"),
            R"({"keys":["Z","A","B"],"values":[9,"130",5]})");
}

TEST_F(KitSaveRun, AnUnreadableFileIsKeptAsideAndTheRunStartsFromInitialValues) {
  Write(R"({"keys":["A","B"],"values":[900)");
  engine::LogCapture log;
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(ReadText(dir / "gamedata.json.unreadable"), R"({"keys":["A","B"],"values":[900)");
  EXPECT_EQ(Saved(), R"({"keys":["A","B"],"values":[50,0]})");
  EXPECT_TRUE(log.Contains("kept as gamedata.json.unreadable"));
}

}  // namespace
}  // namespace bricktown
