#pragma once
// Recordings: everything that drives a run, so that it can be played back to the same end state.
//
// A run is decided by the content, the random generator's state when the world starts, the
// saves it finds, and what each frame is given: its length, the screen's size, the queued input
// events (keys, pointer, fingers) and the application's pause/resume events. A Recorder listens
// to a world and keeps exactly that; a replay gives the same to a fresh world frame by frame
// (Replayer), and the run ends as the recorded one did, with OnApplicationQuit.
//
//   engine::Recorder recorder;
//   recorder.Attach(world);                 // right after the world is made: before any scene
//   …                                       // loads, so the random state is the one they see
//   recorder.BeforeStep(world, elapsed);    // before every World::Step(elapsed)
//   world.Step(elapsed);
//   …
//   std::string file = recorder.Encode(header);
//
// The file: a text line naming the format, the header as JSON (what is needed to start the same
// run and to refuse a replay that cannot match: the format version, the game's version, the
// content's digest), the frames in a compact binary form (a frame with nothing new costs less
// than a byte: frames that repeat the last frame time and screen size and bring no events are
// counted, not written), and a checksum over all of it, so a file cut short or damaged is
// refused as such instead of playing back something else.
//
// Events are kept bit for bit (positions as the floats they were), so a replay queues exactly
// what the platform or the bot queued. Main thread only.
//
// What a recording may hold is bounded, so a file of a few bytes cannot keep a replay busy for
// hours: a frame time is 0 to a week, a screen side 1 to 16384 whole pixels, at most 1,000 idle
// frames follow one frame record (so a file holds at most about 200 frames per byte: its frames
// are bounded by its length), and a file holds at most a day of frames at 60 a second. The
// recorder keeps to the same bounds (a long idle stretch costs a few bytes per 1,000 frames), so
// every file it writes can be played back.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/math/vector2.h"

namespace engine {

class World;

// A recording that cannot be read: what is wrong with it, without the file's name (the caller
// knows it and puts it first).
class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bounds above, which the reader refuses a file beyond and the recorder records within.
inline constexpr float MAX_RECORDED_FRAME_TIME = 7 * 24 * 3600;     // seconds: a week
inline constexpr int MAX_RECORDED_SCREEN_SIDE = 16384;              // pixels
inline constexpr uint32_t MAX_IDLE_FRAMES_IN_A_ROW = 1000;          // after one frame record
inline constexpr uint64_t MAX_RECORDED_FRAMES = 24ull * 3600 * 60;  // a day at 60 a second

// What one frame was given.
struct RecordedFrame {
  float frameTime = 0;                  // the elapsed time passed to World::Step
  Vector2 screenSize;                   // the input's screen size as the frame began
  std::vector<bool> pauses;             // OnApplicationPause events sent before the frame, in order
  std::vector<Input::RawEvent> events;  // input events queued for the frame, in order
  // Frames after this one with the same frame time and screen size and nothing else: most of
  // a run, kept as a count.
  uint32_t idleAfter = 0;
};

struct RecordingHeader {
  // Bumped whenever the file's layout changes; a file of another version is refused.
  static constexpr int FORMAT_VERSION = 1;
  int formatVersion = FORMAT_VERSION;
  std::string gameVersion;       // the program that recorded it; a replay needs the same
  std::string contentDigest;     // ContentDigest() of the content it ran on
  Random::State randomState{};   // the generator as the world started
  std::optional<uint32_t> seed;  // the seed given, for people reading the file
  std::string scene;             // the first scene
  int width = 0, height = 0;     // the screen's size as the run began
  // The files the data folder held as the run began (name, content): a replay starts from them.
  // A name is a plain file name: not empty, ".", or "..", and without '/', '\\' or NUL.
  std::vector<std::pair<std::string, std::string>> startFiles;
};

struct Recording {
  RecordingHeader header;
  std::vector<RecordedFrame> frames;  // frames[0] is the run's first frame
  uint64_t frameCount() const;        // every frame, idle ones included
};

// Plays a recording's frames into a world, one World::Step at a time.
class Replayer {
 public:
  explicit Replayer(const Recording& recording) : recording_(recording) {}
  bool done() const { return next_ >= recording_.frames.size(); }
  // The next frame: the pauses, the screen size and the events it was given, then
  // World::Step with its frame time.
  void Step(World& world);

 private:
  const Recording& recording_;
  size_t next_ = 0;            // the record being played
  bool recordPlayed_ = false;  // its own frame is done; its idle frames follow
  uint32_t idlePlayed_ = 0;
};

// Records one world's run. Nothing is written until Encode.
class Recorder {
 public:
  Recorder();
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Starts listening to the world's input and takes the random generator's state. Call before
  // anything of the run draws a random number (before the first scene loads).
  void Attach(World& world);
  void Detach();
  // Call right before every World::Step(elapsed): closes the frame about to run. A frame beyond
  // the bounds above (a frame time that is not finite or above a week, a screen side outside 1
  // to 16384 whole pixels, a run longer than MAX_RECORDED_FRAMES) ends the recording there:
  // problem() says why, and later frames are not recorded.
  void BeforeStep(World& world, float elapsed);
  // An application pause (true) or resume (false) that is about to be sent to the world.
  void ApplicationPaused(bool paused) { pendingPauses_.push_back(paused); }

  Random::State randomState() const { return randomState_; }
  int frames() const { return frames_; }
  // Why the recording ended before the run did; empty while every frame is recorded.
  const std::string& problem() const { return problem_; }
  // The whole file: the header (its randomState is taken from the recorder), every frame so
  // far and the checksum. May be called again later; the recording goes on.
  std::string Encode(RecordingHeader header) const;

 private:
  World* world_ = nullptr;
  Random::State randomState_{};
  std::vector<bool> pendingPauses_;
  std::vector<Input::RawEvent> pendingEvents_;
  std::string body_;  // the frames encoded so far, without the trailer
  // The frame-encoding state (what "unchanged" compares with).
  struct Encoder;
  std::unique_ptr<Encoder> encoder_;
  int frames_ = 0;
  std::string problem_;
};

// Reads a whole recording; throws RecordingError saying what is wrong (not a recording, cut
// short or damaged, another format version, a broken header or frame, a value beyond the
// bounds above: the message names the header field, or the frame and its field).
Recording DecodeRecording(const std::string& bytes);

// A digest of every file under `root` (names and bytes), as 16 hex digits: two content folders
// with the same digest hold the same files. Empty when the folder cannot be read.
std::string ContentDigest(const std::filesystem::path& root);

// 64-bit FNV-1a, the hash the recording's checksum and the digests use.
uint64_t Fnv1a64(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull);
std::string Hex64(uint64_t value);  // 16 lower-case hex digits

}  // namespace engine
