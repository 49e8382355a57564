// The picture, recording and replay flags of the game's command line, and the web page's
// settings from its address.
#include <gtest/gtest.h>

#include "apps/bricktown/options.h"

namespace bricktown {
namespace {

// How each kind of flag takes its value: a switch takes none, --bot only after "=", the rest
// after "=" or as the next argument.
TEST(OptionsTest, FlagsTakeTheirValuesEachInTheirWay) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--frames"}, "--frames needs a number of frames"},
      {{"--headless", "--until-level"}, "--until-level needs a level number"},
      {{"--size"}, "--size needs a size such as 1280x720"},
      {{"--frames=-1"}, "--frames takes a whole number of frames, not \"-1\""},
      {{"--seed", "4294967296"},
       "--seed takes a whole number from 0 to 4294967295, not \"4294967296\""},
      {{"--headless", "--max-frames", "0"}, "--max-frames takes a whole number from 1, not \"0\""},
      {{"--headless=1"}, "unknown option \"--headless=1\""},
      {{"-h=1"}, "unknown option \"-h=1\""},
      {{"--headless", "--bot", "fall"}, "unknown option \"fall\""},
      {{"--headless", "--bot="}, "--bot takes play or fall, not \"\""},
      {{"--data-dir="}, "--data-dir needs a folder"},
      {{"--record", ""}, "--record needs a file name, e.g. --record run.recording"},
  };
  for (auto& c : cases) EXPECT_EQ(ParseOptions(c.args).error, c.error) << c.args.back();

  auto r = ParseOptions(
      {"--headless", "--bot=fall", "--frames=0", "--seed", "4294967295", "--content="});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.bot, BotKind::Fall);
  EXPECT_EQ(r.options.frames, 0);
  EXPECT_EQ(r.options.seed, 4294967295u);
  EXPECT_EQ(ParseOptions({"--headless", "--bot"}).options.bot, BotKind::Play);
}

TEST(OptionsTest, ScreenshotAndSize) {
  auto r =
      ParseOptions({"--headless", "--screenshot", "shot.png", "--size=640x360", "--frames", "5"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.screenshot, "shot.png");
  EXPECT_EQ(r.options.width, 640);
  EXPECT_EQ(r.options.height, 360);
  EXPECT_EQ(ParseOptions({}).options.width, 1280);
}

TEST(OptionsTest, BadPictureFlagsAreRefused) {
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
  for (auto& c : cases)
    EXPECT_NE(ParseOptions(c.args).error.find(c.error), std::string::npos) << c.args.back();
}

// A replay is a headless run whose course the file decides: flags that would decide it too are
// refused, as are recording and digest flags where they cannot work.
TEST(OptionsTest, RecordReplayAndDigestFlags) {
  auto replay = ParseOptions({"--replay", "a.recording", "--digest-every=60", "--frames", "10"});
  ASSERT_EQ(replay.error, "");
  EXPECT_TRUE(replay.options.headless);
  EXPECT_EQ(replay.options.digestEvery, 60);
  EXPECT_EQ(ParseOptions({"--record", "r.rec"}).error, "");  // the window records too
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--replay", "a.rec", "--bot"}, "--replay does not go with --bot"},
      {{"--replay", "a.rec", "--seed", "3"}, "--replay does not go with --seed"},
      {{"--replay", "a.rec", "--scene", "KitDemo"}, "--replay does not go with --scene"},
      {{"--replay", "a.rec", "--record", "b.rec"}, "--replay does not go with --record"},
      {{"--replay="}, "--replay needs a file name"},
      {{"--headless", "--record", "r.rec", "--bench"}, "--record does not go with --bench"},
      {{"--digest"}, "--digest, --digest-every and --digest-parts need --headless or --replay"},
      {{"--headless", "--digest-every", "0"},
       "--digest-every takes a whole number of frames from 1"},
  };
  for (auto& c : cases)
    EXPECT_NE(ParseOptions(c.args).error.find(c.error), std::string::npos) << c.args.back();
}

TEST(OptionsTest, PageQueryTakesSeedAndScene) {
  auto r = ParseQuery("?seed=3&scene=Main");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.seed, 3u);
  EXPECT_EQ(r.options.scene, "Main");
  EXPECT_EQ(ParseQuery("").options.scene, "Loading");
  EXPECT_EQ(ParseQuery("?").error, "");
  EXPECT_EQ(ParseQuery("scene=M%61in&&").options.scene,
            "Main");  // escapes decode; empty parts are skipped
}

// A page address is anyone's link: only the two names pass, and their values are checked as
// the command line's are.
TEST(OptionsTest, PageQueryRefusesWhatALinkMustNotSet) {
  struct Case {
    const char* query;
    const char* error;
  } cases[] = {
      {"?data-dir=/tmp", "sets \"data-dir\""},
      {"?content=/etc", "sets \"content\""},
      {"?seed=1&headless", "sets \"headless\""},
      {"?--seed=3", "sets \"--seed\""},
      // An encoded & stays in the value.
      {"?seed=3%26data-dir%3D%2Ftmp", "the page address's setting \"seed\" takes a whole number"},
      {"?seed=-1",
       "the page address's setting \"seed\" takes a whole number from 0 to 4294967295, not \"-1\""},
      {"?seed=3%00", "broken setting"},
      {"?seed=%4", "broken setting"},
      {"?scene=..%2Fsecret", "the page address's setting \"scene\" takes a scene name"},
      {"?scene", "the page address's setting \"scene\" needs a scene name"},
      {"?seed=1&seed=2", "sets \"seed\" more than once"},
      {"?scene=Main&seed=1&scene=Main", "sets \"scene\" more than once"},
  };
  for (auto& c : cases) {
    auto r = ParseQuery(c.query);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.query << " -> " << r.error;
    EXPECT_TRUE(r.error.rfind("--", 0) != 0 && r.error.find(" --") == std::string::npos)
        << c.query << " speaks of flags: " << r.error;
    EXPECT_EQ(r.options.dataDir, "") << c.query;
    EXPECT_EQ(r.options.contentDir, "") << c.query;
  }
}

}  // namespace
}  // namespace bricktown
