// SIGTERM while the first scene loads: the load stops at its next object and the run ends as a
// quit does, instead of building the whole scene first (or, with a load that never ends, being
// ended by the signal's deadline long after).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "tests/apps/bricktown/app_run.h"

namespace bricktown {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Whether `pid` has a handler for `signal`, from the caught-signal mask Linux shows in
// /proc/<pid>/status: the game's own handler is in place once start-up has set it.
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  return false;
}

// A scene of 99,999 objects and 180,000 components, within every bound content has, built from
// a few small templates: a second or more to load.
void WriteSlowScene(const fs::path& root) {
  Write(root / "templates/n0.template.json",
        R"({"components": [{"component": "MeshFilter"}, {"component": "MeshFilter"}]})");
  for (int depth = 1; depth <= 4; ++depth) {
    std::string children;
    for (int i = 0; i < 10; ++i)
      children += std::string(i ? ", " : "") + "{\"template\": \"templates/n" +
                  std::to_string(depth - 1) + ".template.json\"}";
    Write(root / ("templates/n" + std::to_string(depth) + ".template.json"),
          "{\"children\": [" + children + "]}");
  }
  std::string objects;
  for (int i = 0; i < 9; ++i)
    objects += std::string(i ? ", " : "") + R"({"template": "templates/n4.template.json"})";
  Write(root / "scenes/Slow.scene.json", "{\"objects\": [" + objects + "]}");
}

TEST(QuitDuringLoadTest, SigtermStopsTheFirstSceneLoadAndTheRunEndsAsAQuit) {
  const fs::path dir = engine::testing::FreshTempDir("bricktown-quit-load");
  WriteSlowScene(dir / "content");
  const fs::path log = dir / "run.log";
  pid_t pid = apptest::Spawn({"--headless", "--frames", "1", "--scene", "Slow", "--content",
                              (dir / "content").string(), "--data-dir", (dir / "data").string()},
                             log);
  ASSERT_GT(pid, 0);
  // The handler is set just before the world is made and the scene read.
  for (int look = 0; look < 200000 && !Catches(pid, SIGTERM); ++look)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  kill(pid, SIGTERM);
  EXPECT_EQ(apptest::WaitStatus(pid), 0) << apptest::ReadText(log);
  // The file and the place it stopped at: the scene, or a template it instances.
  const std::string text = apptest::ReadText(log);
  EXPECT_TRUE(std::regex_search(
      text, std::regex(R"(bricktown: \S+\.json: (\S+: )?the load was stopped: the program was )"
                       R"(asked to quit\n)")))
      << text;
  EXPECT_NE(text.find("frames=0"), std::string::npos) << "no frame ran: " << text;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace bricktown
