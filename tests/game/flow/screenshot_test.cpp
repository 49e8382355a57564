// Store screenshots: which files are written, under which names and at which sizes, drawn
// off-screen through a headless GL context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "engine/camera/camera.h"
#include "engine/core/application.h"
#include "engine/platform/headless_graphics.h"
#include "game/flow/screenshot.h"
#include "tests/testing/test_world.h"

namespace {

namespace fs = std::filesystem;

// One written picture. Width and height are -1 when the file cannot be read as a PNG, so a broken
// file fails the size checks instead of going unnoticed.
struct Shot {
  std::string file;
  int width, height;
};

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The headless context is shared by the tests and started only if it is not running yet. Where
    // it cannot start, the test is skipped with the reason and does not fail.
    if (!engine::HeadlessGraphics::Shared().running() &&
        !engine::HeadlessGraphics::Shared().Start())
      GTEST_SKIP() << "no headless GL: " << engine::HeadlessGraphics::Shared().error();
    // The process id keeps two runs of the suite at the same time (two checkouts) apart.
    root = fs::temp_directory_path() /
           ("bricktown-screenshot-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run may exist. Removing it lets each
    // test start without files; a missing folder is no error here.
    fs::remove_all(root);
    // The data path is a subfolder of the root, while Folder() expects the pictures beside it, in
    // root/screenshots.
    engine::Application::SetPersistentDataPath((root / "data").string());
    w.Object("Camera")->AddComponent<engine::Camera>()->background = {0.2f, 0.6f, 0.3f, 1};
    tool = w.Object("Screenshots")->AddComponent<Screenshot>();
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path Folder() const { return root / "screenshots"; }
  // The PNG files in the folder, by name, with their sizes.
  std::vector<Shot> Files() const {
    std::vector<Shot> out;
    // Iterating a missing folder would throw, so "nothing written yet" is reported as an empty
    // list.
    if (!fs::exists(Folder())) return out;
    for (auto& e : fs::directory_iterator(Folder())) {
      auto image = engine::ReadPng(e.path().string());
      out.push_back(
          {e.path().filename().string(), image ? image->width : -1, image ? image->height : -1});
    }
    // Directory iteration has no fixed order; sorting lets the tests address files by index.
    std::sort(out.begin(), out.end(), [](const Shot& a, const Shot& b) { return a.file < b.file; });
    return out;
  }
  // Presses F8 for one frame and lets go in the next. Both frames run before the files are
  // counted, so a set written again on release would show up as well.
  void HoldKeyOneFrame() {
    w.world.input().QueueKey(engine::Key::F8, true);
    w.Frame();
    w.world.input().QueueKey(engine::Key::F8, false);
    w.Frame();
  }
  // Checks only the shape, digits and separators, and not that the value is a real time.
  static constexpr const char* STAMP = R"(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})";

  engine::testing::TestWorld w;
  Screenshot* tool = nullptr;
  fs::path root;
};

TEST_F(ScreenshotTest, HoldingF8WritesTheDefaultPhoneAndTabletSetIntoANewFolder) {
  ASSERT_FALSE(fs::exists(Folder()));
  HoldKeyOneFrame();
  auto files = Files();
  ASSERT_EQ(files.size(), 3u);
  // Sorted by name: iPadPro, iPhone-5.5, iPhone-6.5.
  struct Expected {
    const char* name;
    int width, height;
  } expected[] = {
      {"iPadPro-12.9", 2048, 2732}, {"iPhone-5.5", 1242, 2208}, {"iPhone-6.5", 1242, 2688}};
  std::smatch m;
  std::string stamp;
  for (size_t i = 0; i < 3; ++i) {
    // The dot in a device name is escaped first, so "iPhone-5.5" becomes "iPhone-5\.5" and matches
    // a real dot only. The brackets around the stamp make it group 1, which is compared across the
    // set.
    std::regex pattern(std::string("iOS_") +
                       std::regex_replace(expected[i].name, std::regex(R"(\.)"), R"(\.)") + "_(" +
                       STAMP + R"()\.png)");
    ASSERT_TRUE(std::regex_match(files[i].file, m, pattern)) << files[i].file;
    if (i == 0) stamp = m[1];
    EXPECT_EQ(m[1], stamp) << "one timestamp for the whole set";
    EXPECT_EQ(files[i].width, expected[i].width) << files[i].file;
    EXPECT_EQ(files[i].height, expected[i].height) << files[i].file;
  }
  auto infos = w.log.Texts(engine::LogLevel::Info);
  ASSERT_EQ(infos.size(), 3u);
  // Messages come in the order the pictures were taken, which is not the sorted order of the
  // files: the first message is about iPhone-5.5, the first file is the iPad's.
  EXPECT_EQ(infos[0],
            "Took screenshot to: " + (Folder() / ("iOS_iPhone-5.5_" + stamp + ".png")).string());
  EXPECT_TRUE(w.log.Errors().empty());
}

TEST_F(ScreenshotTest, LandscapeSwapsTheSidesAndTheIconIsAddedToTheSet) {
  tool->iosResolutions = {{"iPhone-5.5", 1242, 2208}};
  tool->iOS_isPortrait = false;
  tool->icon = true;
  tool->iconResolution = {"Icon", 512, 512};
  HoldKeyOneFrame();
  auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  // "Icon" sorts before "iPhone" because capitals come before small letters, so the icon is
  // files[0].
  EXPECT_TRUE(
      std::regex_match(files[0].file, std::regex(std::string("iOS_Icon_") + STAMP + R"(\.png)")));
  EXPECT_EQ(files[0].width, 512);
  EXPECT_TRUE(std::regex_match(
      files[1].file, std::regex(std::string(R"(iOS_iPhone-5\.5_)") + STAMP + R"(\.png)")));
  EXPECT_EQ(files[1].width, 2208);
  EXPECT_EQ(files[1].height, 1242);
}

// An empty side is replaced by its default before enlarging: width 0 becomes 800 and is drawn at
// 800 * 2 = 1600. The field keeps 800, so a second shot would not grow further, and the file name
// carries the enlarged size.
TEST_F(ScreenshotTest, AnEmptyAndroidWidthTakesItsDefaultAndIsEnlarged) {
  tool->screenshot_iOS = false;
  tool->screenshot_Android = true;
  tool->android_width = 0;
  tool->enlarge = 2;
  tool->TakeScreenshot();
  EXPECT_EQ(tool->android_width, 800);  // stored back
  auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      files[0].file, std::regex(std::string(R"(ANDROID\+screen_1600x960_)") + STAMP + R"(\.png)")))
      << files[0].file;
  EXPECT_EQ(files[0].width, 1600);
  EXPECT_EQ(files[0].height, 960);
  tool->screenshot_Android = false;
  tool->screenshot_PC = true;
  tool->pc_width = 320;
  tool->pc_height = 0;
  tool->enlarge = 1;
  tool->TakeScreenshot();
  EXPECT_EQ(tool->pc_height, 900);
  files = Files();
  // The Android picture of the first call is still in the folder and sorts before "PC", so the new
  // one is files[1].
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(std::regex_match(
      files[1].file, std::regex(std::string(R"(PC\+screen_320x900_)") + STAMP + R"(\.png)")))
      << files[1].file;
}

TEST_F(ScreenshotTest, NamesCannotLeadOutOfTheScreenshotsFolder) {
  const std::string folder = Folder().lexically_normal().string();
  EXPECT_EQ(Screenshot::Folder(), folder);
  struct Case {
    std::string device, wildcard;
  } cases[] = {{"../../etc/passwd", "x"}, {"a/b", "c\\d"}, {"..", ".."}, {"/abs", "ok"}};
  for (auto& c : cases) {
    fs::path p(Screenshot::IosScreenShotName(c.device, c.wildcard));
    // A slash left in a name would make the parent a deeper folder, and a leading one could
    // replace the folder altogether, since joining a path with an absolute one drops the left
    // side. Comparing the parent catches both.
    EXPECT_EQ(p.parent_path().string(), folder) << p;
    EXPECT_EQ(p.lexically_normal(), p) << p;  // nothing in it that walks elsewhere
    EXPECT_EQ(p.extension(), ".png") << p;
  }
  fs::path android(Screenshot::ScreenShotName("../up", 10, 20));
  EXPECT_EQ(android.parent_path().string(), folder);
}

}  // namespace
