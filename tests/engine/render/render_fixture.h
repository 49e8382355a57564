#pragma once
// Rendering tests: a test world with a headless GL context, and comparison with reference
// pictures under golden/.
//
// A reference is compared pixel by pixel: a pixel differs when any channel is off by more than
// CHANNEL_TOLERANCE; a picture matches while at most MAX_DIFFERENT_FRACTION of its pixels differ
// (drivers round edges and shadow filtering slightly differently). On a mismatch the picture
// that was drawn is written next to the test binary (output/<name>.png) for a look.
// To make or renew references: BRICKTOWN_UPDATE_GOLDEN=1 ./engine_render_tests

#include <gtest/gtest.h>

#include <string>

#include "engine/camera/camera.h"
#include "engine/platform/headless_graphics.h"
#include "engine/render/render_system.h"
#include "tests/testing/test_world.h"

namespace engine::testing {

inline constexpr int CHANNEL_TOLERANCE = 24;
inline constexpr double MAX_DIFFERENT_FRACTION = 0.01;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;  // a drawn frame must leave no error lines
  // A camera at `position` looking at `target`.
  Camera* AddCamera(Vector3 position, Vector3 target, Color background = {0.55f, 0.75f, 0.95f, 1});
  Image Draw(int width = 160, int height = 120);
  // Draws and compares with golden/<name>.png.
  void ExpectGolden(const std::string& name, int width = 160, int height = 120);

  TestWorld world;
};

// Number of pixels that differ by more than the tolerance; -1 when the sizes differ.
long CountDifferentPixels(const Image& a, const Image& b, int tolerance);

}  // namespace engine::testing
