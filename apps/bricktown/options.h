#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bricktown {

// Who plays a headless run: nobody (the game just runs), the autoplay bot, or the bot's fall
// scenario (walk off the level, tap retry once, end when the level stands again).
enum class BotKind { None, Play, Fall };

struct Options {
  bool headless = false;
  std::optional<int> frames;     // --frames N: stop after N frames
  std::optional<float> seconds;  // --seconds S: stop after S seconds of game time
  std::optional<uint32_t> seed;  // --seed N: seed the shared random generator
  std::string dataDir;           // --data-dir DIR: where saves go (default: the user's data folder)
  std::string scene =
      "Loading";           // --scene NAME: the scene to start with (the loading scene loads "Main")
  std::string contentDir;  // --content DIR: the content folder (default: the built-in one)
  std::string screenshot;  // --screenshot FILE: write a PNG of the last frame (headless)
  int width = 1280, height = 720;   // --size WxH: the window's or the picture's size in pixels
  BotKind bot = BotKind::None;      // --bot[=play|fall]: the autoplay bot plays (headless)
  std::optional<int> untilLevel;    // --until-level N: with --bot, end once level N stands
  std::optional<int> untilUnlocks;  // --until-unlocks N: with --bot in KitDemo, end after N unlocks
  std::optional<int>
      untilExcursions;  // --until-excursions N: with --bot in KitDemo, end after N excursions
  std::optional<int> maxFrames;    // --max-frames N: a goal not met within N frames fails the run
  bool bench = false;              // --bench: step the stress scene and print frame times
  bool benchScale = false;         // --bench-scale: the scaling run (sets bench too)
  bool checkContent = false;       // --check-content: check every level and file, then exit
  std::string record;              // --record FILE: write what drives the run to FILE at its end
  std::string replay;              // --replay FILE: play a recording back headless
  bool digest = false;             // --digest: print the state digest at the end (headless)
  std::optional<int> digestEvery;  // --digest-every N: and after every N frames
  bool digestParts = false;        // --digest-parts: and the digest of each component at the end
  bool help = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty on success
};

ParseResult ParseOptions(const std::vector<std::string>& args);
// The web page's settings from its address's query ("?seed=3&scene=Main"), which anyone can
// write into a link: only the names in PAGE_QUERY_FLAGS are taken, as their flags
// (--seed=3 --scene=Main) through ParseOptions, so every value is checked as on the command
// line. Folders (--data-dir, --content) are never set from a page address.
ParseResult ParseQuery(const std::string& query);
inline constexpr const char* PAGE_QUERY_FLAGS[] = {"seed", "scene"};
std::string Usage();
// The folder saves go to when --data-dir is not given: $XDG_DATA_HOME/bricktown, else
// ~/.local/share/bricktown, else ./bricktown-data.
std::string DefaultDataDir();

// The frame budget of a bot run with a goal (--until-level, --bot=fall) when --max-frames is
// not given: an hour of game time at 60 frames a second.
inline constexpr int DEFAULT_BOT_FRAME_BUDGET = 60 * 60 * 60;
// The scene of the kit's showcase, played by the kit's own bot.
inline constexpr const char* KIT_DEMO_SCENE = "KitDemo";
// The frames --bench steps when --frames does not say.
inline constexpr int DEFAULT_BENCH_FRAMES = 600;

}  // namespace bricktown
