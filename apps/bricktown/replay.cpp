/*
 * Gathers what a recording needs around a run, prints the digest lines and vets a recording before
 * playback. RunRecorder::Start fills the header and attaches the recorder; frames then arrive
 * through BeforeStep, and Finish detaches, encodes and writes the file. ReadRecordingFile compares
 * the version and content digest that Start stored, so both sides must derive them the same way.
 */
#include "apps/bricktown/replay.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/state_digest.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"  // the mover holds its capsule by reference
#include "engine/physics/rigid_body.h"
#include "engine/storage/save_file.h"

namespace bricktown {

namespace fs = std::filesystem;

namespace {

// The saves a run starts from: the data folder's plain files, not the leftovers of killed
// writes nor files kept aside as unreadable, which the game never reads.
std::vector<std::pair<std::string, std::string>> StartFiles(const fs::path& folder,
                                                            const fs::path& skip) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code error;
  // A data folder that does not exist yet gives an empty list, not an error: the run simply starts
  // without saves.
  if (!fs::is_directory(folder, error)) return files;
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file(error)) names.push_back(entry.path());
  // Directory order is unspecified; sorting gives the same set of saves the same order in the
  // header.
  std::sort(names.begin(), names.end());
  for (const fs::path& path : names) {
    std::string name = path.filename().string();
    // The first mark counts only as a suffix, the second anywhere in the name, so "a.unreadable.2"
    // is dropped too.
    if (name.ends_with(".writing") || name.find(".unreadable") != std::string::npos) continue;
    std::error_code same;
    // With --record pointing into the data folder, an older recording there would otherwise be
    // taken in as a save. The test compares the files themselves, so a relative and an absolute
    // path still match; a recording file that does not exist yet matches nothing.
    if (!skip.empty() && fs::equivalent(path, skip, same)) continue;
    std::string text, problem;
    bool missing = false;
    if (!engine::ReadWholeFile(path, text, problem, missing, MAX_RECORDED_SAVE_BYTES)) {
      engine::Log::Warning("recording: " + path.string() +
                           " is left out of the recording: " + problem);
      continue;
    }
    // The recording holds its saves as JSON texts. A file that is not UTF-8 text is no save
    // any start could use, so a replay without it starts as the recorded run did.
    try {
      (void)nlohmann::json(text).dump();
    } catch (const nlohmann::json::type_error&) {
      engine::Log::Warning("recording: " + path.string() +
                           " is left out of the recording: it is not UTF-8 text");
      continue;
    }
    files.emplace_back(name, std::move(text));
  }
  return files;
}

}  // namespace

void DescribePhysicsState() {
  static bool described = false;
  if (described) return;
  described = true;
  // Only the values added here reach the digest: two runs that differ in some other body or mover
  // state would still print equal digests.
  engine::AddStatePart<engine::RigidBody>(
      [](const engine::RigidBody& body, engine::StateHasher& h) {
        h.Add(body.position());
        h.Add(body.rotation());
        h.Add(body.velocity());
        h.Add(body.angularVelocity());
        h.Add(body.isKinematic());
      });
  engine::AddStatePart<engine::CharacterMover>(
      [](const engine::CharacterMover& mover, engine::StateHasher& h) {
        h.Add(mover.velocity());
        h.Add(mover.currentSpeed());
        h.Add(mover.isGrounded());
      });
}

void RunRecorder::Start(engine::World& world, const Options& options) {
  // Without --record, active_ stays false, which turns the per-frame calls into no-ops and lets
  // Finish succeed at once.
  if (options.record.empty()) return;
  active_ = true;
  file_ = options.record;
  header_.gameVersion = GAME_VERSION;
  header_.contentDigest = engine::ContentDigest(world.content().root());
  // Playback does not reseed from this: ReplayOptions clears the seed and PlayBack restores the
  // header's random state.
  header_.seed = options.seed;
  header_.scene = options.scene;
  engine::Vector2 size = world.input().screenSize();
  // Fractions are cut off and the result is at least 1, so 799.6 becomes 799 and 0 becomes 1. The
  // replay sets its screen size from these numbers.
  header_.width = std::max(1, static_cast<int>(size.x));
  header_.height = std::max(1, static_cast<int>(size.y));
  header_.startFiles = StartFiles(engine::Application::PersistentDataPath(), file_);
  recorder_.Attach(world);
}

bool RunRecorder::Finish(std::ostream& out, std::ostream& err) {
  // True means that nothing failed, not that a file exists; callers turn false into a failing exit
  // status.
  if (!active_) return true;
  // Callers get here after the quit messages but while the world still exists, so what happens
  // during quitting comes before the detach.
  recorder_.Detach();
  if (!recorder_.problem().empty()) {
    // What was recorded would replay to another end than the run's: nothing is written.
    err << "bricktown: the run was not recorded to " << file_ << ": " << recorder_.problem()
        << "\n";
    return false;
  }
  std::string bytes = Encode();
  if (!engine::WriteFileAtomically(file_, bytes)) {
    err << "bricktown: the recording was not written to " << file_
        << " (the reason is logged above)\n";
    return false;
  }
  out << "recording=" << file_ << " frames=" << recorder_.frames() << " bytes=" << bytes.size()
      << "\n";
  return true;
}

void DigestLines::AfterStep(engine::World& world, std::ostream& out) const {
  // With N = 10, lines appear at frame counts 10 and 20; a run ending at 25 gets its last state
  // from End.
  if (every_ && world.clock().frameCount % static_cast<uint64_t>(*every_) == 0)
    out << "frame=" << world.clock().frameCount
        << " state=" << engine::Hex64(engine::StateDigest(world)) << "\n";
}

void DigestLines::End(engine::World& world, std::ostream& out) const {
  Parts(world, out);
  // The constructor sets atEnd_ for any of the three digest options, so part lines are always
  // followed by the total. PlayBack calls Parts directly instead, because it prints the total even
  // when no option asks for it.
  if (atEnd_) out << "state=" << engine::Hex64(engine::StateDigest(world)) << "\n";
}

void DigestLines::Parts(engine::World& world, std::ostream& out) const {
  if (!parts_) return;
  // An empty type becomes "-" so that the columns stay in place for a reader that splits on
  // spaces.
  for (const engine::StatePart& p : engine::StateDigestParts(world))
    out << "part=" << engine::Hex64(p.hash) << " " << (p.type.empty() ? "-" : p.type) << " "
        << p.where << "\n";
}

engine::Recording ReadRecordingFile(const std::string& file, const std::string& contentDigest) {
  std::string bytes, problem;
  bool missing = false;
  if (!engine::ReadWholeFile(file, bytes, problem, missing))
    throw engine::RecordingError(file + ": " + (missing ? "there is no such file" : problem));
  engine::Recording recording;
  try {
    recording = engine::DecodeRecording(bytes);
  } catch (const engine::RecordingError& e) {
    // The decoder sees only bytes, so the file name is added here.
    throw engine::RecordingError(file + ": " + e.what());
  }
  const engine::RecordingHeader& h = recording.header;
  // Checked before the content, so a recording that differs in both is reported as a version
  // mismatch.
  if (h.gameVersion != GAME_VERSION)
    throw engine::RecordingError(file + ": it was recorded by \"" + h.gameVersion +
                                 "\" and this is \"" + GAME_VERSION +
                                 "\"; a recording plays back only in the version that made it");
  if (h.contentDigest != contentDigest)
    throw engine::RecordingError(file + ": it was recorded with other content (content digest " +
                                 h.contentDigest + ", this content's is " +
                                 (contentDigest.empty() ? "unreadable" : contentDigest) +
                                 "); it plays back only on the content it was recorded with");
  return recording;
}

}  // namespace bricktown
