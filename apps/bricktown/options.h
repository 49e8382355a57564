#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bricktown {

struct Options {
  bool headless = false;
  std::optional<int> frames;      // --frames N: stop after N frames
  std::optional<float> seconds;   // --seconds S: stop after S seconds of game time
  std::optional<uint32_t> seed;   // --seed N: seed the shared random generator
  std::string dataDir;            // --data-dir DIR: where saves go (default: the user's data folder)
  std::string scene = "Loading";  // --scene NAME: the scene to start with (the loading scene loads "Main")
  std::string contentDir;         // --content DIR: the content folder (default: the built-in one)
  std::string screenshot;         // --screenshot FILE: write a PNG of the last frame (headless)
  int width = 1280, height = 720; // --size WxH: the window's or the picture's size in pixels
  bool help = false;
};

struct ParseResult {
  Options options;
  std::string error;  // empty on success
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();
// The folder saves go to when --data-dir is not given: $XDG_DATA_HOME/bricktown, else
// ~/.local/share/bricktown, else ./bricktown-data.
std::string DefaultDataDir();

}  // namespace bricktown
