#pragma once
// Recording a run (--record FILE), playing one back (--replay FILE) and the state digest lines
// (--digest, --digest-every N), for the headless run, the window and the web page alike.
//
// A recording holds the seed, the screen size, the content's digest, the game's version, the
// saves the data folder held at the start and every frame's input (engine/core/recording.h).
// A save file that is not UTF-8 text, or longer than MAX_RECORDED_SAVE_BYTES, is left out with
// a warning: no start can use it, so the replay starts as the recorded run did without it.
// A replay refuses a file recorded with other content or another version of the game, since it
// could not end the same; it starts from the recorded saves in a fresh data folder (or in
// --data-dir, which must then hold no saves, so nothing of the player's is overwritten).

#include <iosfwd>
#include <optional>
#include <string>

#include "apps/bricktown/options.h"
#include "engine/core/recording.h"
#include "engine/core/world.h"

namespace bricktown {

// The version a recording carries; a replay needs the same. Bumped with every release, so an
// old recording is refused rather than played into a different end.
inline constexpr const char* GAME_VERSION = "bricktown 0.1";

// The largest save file a recording takes along (a bigger one is left out, with a warning).
inline constexpr size_t MAX_RECORDED_SAVE_BYTES = 4u << 20;

// --record: records the run of one world from its start.
class RunRecorder {
 public:
  // Call right after the world is made (before its first scene loads). Takes the data folder's
  // saves as they are now.
  void Start(engine::World& world, const Options& options);
  bool active() const { return active_; }
  void BeforeStep(engine::World& world, float elapsed) {
    if (active_) recorder_.BeforeStep(world, elapsed);
  }
  void ApplicationPaused(bool paused) {
    if (active_) recorder_.ApplicationPaused(paused);
  }
  // The file as it would be if the run ended now.
  std::string Encode() const { return recorder_.Encode(header_); }
  // Writes the recording to --record's file (atomically); prints "recording=FILE frames=N
  // bytes=B" to `out`, or the reason it failed to `err`. False when it was not written, also
  // when the run went beyond what a recording holds (engine::Recorder::problem).
  bool Finish(std::ostream& out, std::ostream& err);

 private:
  engine::Recorder recorder_;
  engine::RecordingHeader header_;
  std::string file_;
  bool active_ = false;
};

// --digest / --digest-every: the state lines of a headless run.
class DigestLines {
 public:
  explicit DigestLines(const Options& options)
      : atEnd_(options.digest || options.digestEvery || options.digestParts),
        parts_(options.digestParts),
        every_(options.digestEvery) {}
  // After each frame: "frame=<n> state=<hex>" every N frames.
  void AfterStep(engine::World& world, std::ostream& out) const;
  // At the end, before the run's quit: "state=<hex>", with --digest-parts after the parts.
  void End(engine::World& world, std::ostream& out) const;
  // --digest-parts: "part=<hex> <type> <where>" for every component, asset and the clocks.
  void Parts(engine::World& world, std::ostream& out) const;

 private:
  bool atEnd_, parts_;
  std::optional<int> every_;
};

// Adds the physics components' state (bodies' velocities, the character mover's) to the state
// digest. Once per process; RegisterTypes calls it.
void DescribePhysicsState();

// --replay FILE: reads, checks and plays the recording headless; prints the run's summary line
// and "state=<hex>". Exit status 0, 1 with the reason when the file cannot be played back, or
// what the recorded run's saves give (SAVE_FAILED).
int RunReplay(const Options& options, std::ostream& out, std::ostream& err);

// Reads and checks a recording for this game: its content digest and version must match.
// Throws engine::RecordingError with a message that names the file.
engine::Recording ReadRecordingFile(const std::string& file, const std::string& contentDigest);

}  // namespace bricktown
