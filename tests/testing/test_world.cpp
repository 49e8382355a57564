#include "tests/testing/test_world.h"

namespace engine::testing {

WorldSettings TestWorld::DefaultSettings() {
  WorldSettings s;
  s.fixedFrameTime = 1.0f / 60.0f;
  s.seedRandom = true;
  s.seed = 12345;
  return s;
}

TestWorld::TestWorld(WorldSettings settings) : world(std::move(settings)) {}

std::vector<std::string>& Probe::Trace() {
  static std::vector<std::string> trace;
  return trace;
}

}  // namespace engine::testing
