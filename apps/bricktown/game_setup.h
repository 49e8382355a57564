#pragma once
// What every way of running the game shares, headless, in a window or in a web page: the types
// content needs, the world's settings from the options, where saves go, the first scene, and
// the end-of-run summary.

#include <iosfwd>
#include <string>

#include "apps/bricktown/options.h"
#include "engine/core/world.h"
#include "game/shared/save_game_manager.h"

namespace bricktown {

// Makes every reflected type of the program known to content files.
void RegisterTypes();

// Registers the types, sets the save folder (--data-dir, else DefaultDataDir()) and, unless the
// caller did so already (catchQuitSignals false), CatchQuitSignals. Call once before the world is
// made.
void Prepare(const Options& options, bool catchQuitSignals = true);
// From now on the first SIGINT/SIGTERM asks the run to quit at the end of its frame (a content
// load stops at its next object); a second one, or a frame that does not end within 0.75 s of
// the quit, ends the process on the signal. Forgets a quit asked for before.
void CatchQuitSignals();
// A folder to remove when a signal ends the process before the run could end itself (above): a
// replay's own data folder, which would otherwise stay behind. Its files are removed, then the
// folder itself (one holding a folder stays). Empty: none.
void RemoveOnForcedQuit(const std::string& folder);
engine::WorldSettings MakeSettings(const Options& options);
// Loads the options' first scene; false with the content error written to `err`, also when the
// scene loaded but a load made while it was built failed (ContentFailure). Every mode (window,
// headless, the kit showcase) starts through here and exits 1 when it is false. A quit asked for
// during the load stops it: true then, with the line written, and the run ends at Done.
bool LoadFirstScene(engine::World& world, const Options& options, std::ostream& err);
// A quit was asked for, or --frames / --seconds is reached. Once it reports a quit, the frame's
// deadline that the quit signal set is lifted (LiftQuitDeadline): the save and the teardown run.
bool Done(const Options& options, engine::World& world);
// Lifts the deadline a quit signal sets for the frame to end: a loop that has seen the quit
// request and is winding down calls it.
void LiftQuitDeadline();

// The first content error of the run (a scene, or anything a creation step or the background
// load of the main scene asked for), or empty. A run stops on it: exit status 1 with the message.
const std::string& ContentFailure(engine::World& world);

// The progress the save game holds: the live record while the save game exists, else the save
// file, else a fresh record.
SaveData100 SavedProgress(engine::World& world);
// The progress the save file in `folder` holds, read without touching the file: a fresh record
// when there is none; a fresh record and the reason in `problem` when it cannot be read.
SaveData100 ReadSavedProgress(const std::string& folder, std::string* problem);
// The progress in the save file as it is on disk (a fresh record when there is none); nothing
// is moved or changed.
SaveData100 ProgressOnDisk();
// "level=… coins=… frames=… time=…", the line a finished run prints; the level and coins are
// the save file's, so a save that failed shows what will really be there next time.
void Summary(engine::World& world, std::ostream& out);
// Writes every save that failed and was not written since to `err`; true when there was one.
// A run that ends so exits with SAVE_FAILED.
bool ReportFailedSaves(std::ostream& err);
constexpr int SAVE_FAILED = 4;

}  // namespace bricktown
