// Whole runs that draw their last frame: sprites, world text and the UI are batched, so the first
// level and the stress level take a handful of draw calls however many huts and labels they show.
#include <regex>

#include "tests/apps/bricktown/app_run.h"

namespace bricktown::apptest {
namespace {

class DrawCallsRunTest : public FreshDataDirTest {
 protected:
  DrawCallsRunTest() : FreshDataDirTest("bricktown-draw-calls-") {}
};

TEST_F(DrawCallsRunTest, TheFirstLevelAndTheStressLevelDrawInAFewCalls) {
  struct Case {
    const char* scene;
    int most;
  };
  for (const Case& c : {Case{"Main", 12}, Case{"Stress", 30}}) {
    SCOPED_TRACE(c.scene);
    const std::string shot = (dir / (std::string(c.scene) + ".png")).string();
    Outcome r =
        apptest::Run({"--headless", "--scene", c.scene, "--frames", "60", "--data-dir",
                      (dir / c.scene).string(), "--screenshot", shot, "--size", "1280x720"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m,
                                  std::regex("screenshot=\\S+ size=1280x720 draw_calls=([0-9]+)")))
        << r.out;
    const int calls = std::stoi(m[1]);
    EXPECT_GT(calls, 0);
    EXPECT_LE(calls, c.most);
  }
}

}  // namespace
}  // namespace bricktown::apptest
