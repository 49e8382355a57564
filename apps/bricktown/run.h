#pragma once
// Runs the game from parsed options. Returns the process's exit status.

#include <iosfwd>

#include "apps/bricktown/game_setup.h"
#include "apps/bricktown/options.h"

namespace bricktown {

// The game loop without a window: fixed 1/60 s frames until --frames / --seconds is reached or a
// quit is asked for (SIGINT, SIGTERM). The run ends as a quitting program does
// (OnApplicationQuit), then prints a one-line summary to `out`. With --screenshot it draws the
// state after the last frame off-screen (EGL) and writes it as a PNG.
int RunHeadless(const Options& options, std::ostream& out, std::ostream& err);

// The game in a desktop window (GLFW) until it is closed, SIGINT/SIGTERM, or --frames / --seconds.
// Returns 1 with a message when no window can be opened (no display).
int RunWindowed(const Options& options, std::ostream& out, std::ostream& err);

// --check-content: loads every file of the content folder and checks every level (see
// game/flow/content_check.h); prints the report to `out`. 0 when all is well, else 1.
int RunContentCheck(const Options& options, std::ostream& out, std::ostream& err);

// Draws the world's frame at the run's size into run.screenshot and prints its
// "screenshot=… size=… draw_calls=…" line; false, with the reason on err, when nothing was written.
bool WriteScreenshot(engine::World& world, const Options& run, std::ostream& out,
                     std::ostream& err);

}  // namespace bricktown
