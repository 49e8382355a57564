/*
 * Runs the shared steps of the rendering tests: SetUp demands a working GL context, a test fills
 * the world and adds a camera, and Draw captures a picture. ExpectGolden compares that picture
 * with a stored reference or, on request, replaces the reference. TearDown then fails the test if
 * errors were logged.
 */
#include "tests/engine/render/render_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace engine::testing {

void RenderTest::SetUp() {
  auto& gl = HeadlessGraphics::Shared();
  // Never skip: a machine without a GL driver must show up as a failing test, not a pass.
  ASSERT_TRUE(gl.running())
      << "headless GL (EGL surfaceless on Mesa) cannot start: " << gl.error()
      << "\nInstall the packages of scripts/setup.sh (libegl-mesa0, libgl1-mesa-dri).";
  // Pictures are taken only through Draw, so world frames need not render by themselves.
  RenderSystem::Of(world.world).autoRender = false;
}

void RenderTest::TearDown() {
  for (auto& e : world.log.Errors()) ADD_FAILURE() << "error logged: " << e;
}

Camera* RenderTest::AddCamera(Vector3 position, Vector3 target, Color background) {
  auto* o = world.Object("Camera");
  o->transform().SetPosition(position);
  o->transform().LookAt(target);
  auto* cam = o->AddComponent<Camera>();
  cam->background = background;
  return cam;
}

Image RenderTest::Draw(int width, int height) {
  return RenderSystem::Of(world.world).Capture(width, height, PixelFormat::RGB24);
}

// Both pictures become RGB24, three bytes a pixel, so alpha is ignored. A pixel counts once
// however many channels are off: with a tolerance of 24, a channel of 100 against 124 still
// matches, against 125 it does not.
long CountDifferentPixels(const Image& a, const Image& b, int tolerance) {
  if (a.width != b.width || a.height != b.height) return -1;
  Image x = a.Converted(PixelFormat::RGB24), y = b.Converted(PixelFormat::RGB24);
  long different = 0;
  for (size_t i = 0; i < x.pixels.size(); i += 3) {
    bool off = false;
    for (int c = 0; c < 3; ++c)
      off |= std::abs(int(x.pixels[i + c]) - int(y.pixels[i + c])) > tolerance;
    different += off;
  }
  return different;
}

void RenderTest::ExpectGolden(const std::string& name, int width, int height) {
  Image drawn = Draw(width, height);
  ASSERT_FALSE(drawn.empty()) << "nothing was drawn for " << name;
  const std::string reference = std::string(GOLDEN_DIR) + "/" + name + ".png";
  // Only a value starting with 1 renews the reference; this path returns without comparing
  // anything.
  if (const char* update = std::getenv("BRICKTOWN_UPDATE_GOLDEN"); update && *update == '1') {
    std::filesystem::create_directories(GOLDEN_DIR);
    ASSERT_TRUE(WritePng(reference, drawn));
    return;
  }
  std::string error;
  auto expected = ReadPng(reference, &error);
  ASSERT_TRUE(expected) << error
                        << "\nMake the reference with BRICKTOWN_UPDATE_GOLDEN=1 and look at it.";
  long different = CountDifferentPixels(drawn, *expected, CHANNEL_TOLERANCE);
  // At 160 by 120 this allows 0.01 * 19200 = 192 pixels; 193 fail. A size mismatch arrives as -1
  // and needs its own check below.
  long allowed = static_cast<long>(MAX_DIFFERENT_FRACTION * width * height);
  if (different < 0 || different > allowed) {
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    std::string out = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
    WritePng(out, drawn);
    ADD_FAILURE() << name << ": "
                  << (different < 0 ? "the size differs from the reference"
                                    : std::to_string(different) + " pixels differ (at most " +
                                          std::to_string(allowed) + " may)")
                  << "; drawn picture: " << out << ", reference: " << reference;
  }
}

}  // namespace engine::testing
