// The picture flags of the game's command line.
#include <gtest/gtest.h>

#include "apps/bricktown/options.h"

namespace bricktown {
namespace {

TEST(OptionsTest, ScreenshotAndSize) {
  // One flag takes its value as the next argument and the other after "=", so both spellings are
  // covered in one call.
  auto r = ParseOptions({"--headless", "--screenshot", "shot.png", "--size=640x360", "--frames", "5"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.screenshot, "shot.png");
  EXPECT_EQ(r.options.width, 640);
  EXPECT_EQ(r.options.height, 360);
  // Without --size the width is 1280.
  EXPECT_EQ(ParseOptions({}).options.width, 1280);
}

TEST(OptionsTest, BadPictureFlagsAreRefused) {
  // In order: no height, a zero width, a negative height, an empty file name, and a screenshot
  // without a headless run.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--headless", "--size", "640"}, "--size takes WIDTHxHEIGHT"},
      {{"--headless", "--size", "0x360"}, "--size takes WIDTHxHEIGHT"},
      {{"--headless", "--size", "640x-3"}, "--size takes WIDTHxHEIGHT"},
      {{"--headless", "--screenshot="}, "--screenshot needs a file name"},
      {{"--screenshot", "a.png"}, "--screenshot needs --headless"},
  };
  // Looks for a part of the message, so the wording around it may differ.
  for (auto& c : cases) EXPECT_NE(ParseOptions(c.args).error.find(c.error), std::string::npos) << c.args.back();
}

}  // namespace
}  // namespace bricktown
