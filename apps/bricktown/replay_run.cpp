// --replay FILE: a recorded run played back headless (native builds only: the web page records,
// it does not play back).
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <ostream>

#include "apps/bricktown/game_setup.h"
#include "apps/bricktown/kit_bot.h"
#include "apps/bricktown/replay.h"
#include "apps/bricktown/run.h"
#include "engine/core/application.h"
#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/core/state_digest.h"
#include "engine/platform/headless_graphics.h"
#include "engine/render/render_system.h"
#include "engine/storage/save_file.h"
#include "game/flow/load_scene.h"

namespace bricktown {

namespace fs = std::filesystem;

namespace {

// A fresh folder of the replay's own, removed when the replay ends, also when a signal ends it
// (RemoveOnForcedQuit).
class FreshFolder {
 public:
  bool Make(std::string& problem) {
    std::string pattern = (fs::temp_directory_path() / "bricktown-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      problem = "no fresh data folder could be made in " + fs::temp_directory_path().string();
      return false;
    }
    path_ = pattern;
    RemoveOnForcedQuit(pattern);
    return true;
  }
  ~FreshFolder() {
    if (path_.empty()) return;
    RemoveOnForcedQuit("");
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The folder a replay starts in: the recorded saves, and nothing else.
bool PrepareDataFolder(const fs::path& folder, const engine::RecordingHeader& header, bool given,
                       std::ostream& err) {
  std::error_code error;
  if (given && fs::exists(folder, error) && !fs::is_empty(folder, error)) {
    err << "bricktown: --data-dir " << folder.string()
        << " is not empty; a replay starts from the recorded saves and would overwrite what is "
           "there, so give it "
           "an empty or new folder\n";
    return false;
  }
  for (const auto& [name, text] : header.startFiles)
    if (!engine::WriteFileAtomically(folder / name, text)) {
      err << "bricktown: the recorded save " << name << " could not be written to "
          << folder.string() << "\n";
      return false;
    }
  return true;
}

}  // namespace

namespace {

// The run the recording describes: its scene and size, the generator's recorded state instead
// of a seed, and a data folder holding the recorded saves (`fresh` unless --data-dir names one).
bool ReplayOptions(const Options& options, const engine::RecordingHeader& header,
                   FreshFolder& fresh, Options& run, std::ostream& err) {
  run = options;
  run.scene = header.scene;
  run.width = header.width;
  run.height = header.height;
  run.seed.reset();  // the generator's recorded state is set as it was
  if (run.dataDir.empty()) {
    std::string problem;
    if (!fresh.Make(problem)) {
      err << "bricktown: cannot replay: " << problem << "\n";
      return false;
    }
    run.dataDir = fresh.path().string();
  }
  return PrepareDataFolder(run.dataDir, header, !options.dataDir.empty(), err);
}

// Plays the recorded frames into a fresh world (up to --frames), then ends the run as the
// recorded one ended: the summary and the state digest. Its status, or none when the first
// scene did not load (the reason is on `err`). Saves are reported by the caller.
std::optional<int> PlayBack(const engine::Recording& recording, const Options& run,
                            std::ostream& out, std::ostream& err) {
  DigestLines digest(run);
  engine::World world(MakeSettings(run));
  engine::Random::SetState(recording.header.randomState);
  world.input().SetScreenSize({static_cast<float>(run.width), static_cast<float>(run.height)});
  engine::RenderSystem::Of(world).autoRender = false;
  if (!LoadFirstScene(world, run, err)) return std::nullopt;
  const bool kitDemo = run.scene == KIT_DEMO_SCENE;
  KitDemoWatch watch;
  engine::Replayer replayer(recording);
  while (!replayer.done() && !engine::Application::QuitRequested() &&
         !(run.frames && world.clock().frameCount >= static_cast<uint64_t>(*run.frames))) {
    replayer.Step(world);
    if (kitDemo) watch.Attach(world);
    digest.AfterStep(world, out);
  }
  // A quit signal's deadline is for a frame that does not end; the replay has ended its frames,
  // and its summary and clean-up run now.
  if (engine::Application::QuitRequested()) LiftQuitDeadline();
  int status = 0;
  if (!ContentFailure(world).empty()) {
    // The recorded run met it too (same content): it is part of what is played back.
    err << "bricktown: the replayed run met a content error: " << ContentFailure(world) << "\n";
    status = 1;
  }
  if (!run.screenshot.empty() && !WriteScreenshot(world, run, out, err)) status = 1;
  digest.Parts(world, out);
  out << "state=" << engine::Hex64(engine::StateDigest(world)) << "\n";
  world.SendApplicationQuit();
  world.FlushDestroyed();
  if (kitDemo)
    watch.Summary(world, out);
  else
    Summary(world, out);
  return status;
}

}  // namespace

int RunReplay(const Options& options, std::ostream& out, std::ostream& err) {
  // Before the fresh folder is made: a signal from here on stops the replay, which removes it.
  CatchQuitSignals();
  const fs::path contentRoot =
      options.contentDir.empty() ? engine::Content::DefaultRoot() : fs::path(options.contentDir);
  engine::Recording recording;
  try {
    recording = ReadRecordingFile(options.replay, engine::ContentDigest(contentRoot));
  } catch (const engine::RecordingError& e) {
    err << "bricktown: cannot replay " << e.what() << "\n";
    return 1;
  }
  FreshFolder fresh;
  Options run;
  if (!ReplayOptions(options, recording.header, fresh, run, err)) return 1;
  Prepare(run, /*catchQuitSignals=*/false);  // caught above: a quit asked for since is kept

  engine::HeadlessGraphics graphics;
  if (!run.screenshot.empty() && !graphics.Start()) {
    err << "bricktown: cannot take a screenshot: " << graphics.error() << "\n";
    return 1;
  }
  std::optional<int> played = PlayBack(recording, run, out, err);
  if (!played) return 1;
  int status = *played;
  if (ReportFailedSaves(err) && status == 0) status = SAVE_FAILED;
  return status;
}

}  // namespace bricktown
