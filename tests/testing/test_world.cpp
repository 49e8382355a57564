/*
 * Gives tests a folder of their own, repeatable world settings and the one trace that all probes
 * in the process append to.
 */
#include "tests/testing/test_world.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace engine::testing {

std::filesystem::path FreshTempDir(const std::string& prefix) {
  std::string name = prefix;
  if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    name += std::string("-") + test->test_suite_name() + "." + test->name();
  }
  name += "-" + std::to_string(::getpid());
  auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

WorldSettings TestWorld::DefaultSettings() {
  WorldSettings s;
  s.fixedFrameTime = 1.0f / 60.0f;
  s.seedRandom = true;
  s.seed = 12345;
  return s;
}

TestWorld::TestWorld(WorldSettings settings) : world(std::move(settings)) {}

std::vector<std::string>& Probe::Trace() {
  // Lives until the process ends, so entries left by one test are still there for the next unless
  // cleared.
  static std::vector<std::string> trace;
  return trace;
}

}  // namespace engine::testing
