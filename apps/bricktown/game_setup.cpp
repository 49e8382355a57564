#include "apps/bricktown/game_setup.h"

#include <csignal>
#ifndef __EMSCRIPTEN__
#include <time.h>
#endif
#include <filesystem>
#include <iomanip>
#include <ostream>

#include <nlohmann/json.hpp>

#include "apps/bricktown/replay.h"
#include "engine/core/application.h"
#include "engine/storage/json_file_store.h"
#include "game/game.h"
#include "kit/kit.h"

namespace bricktown {
namespace {

// The first Ctrl+C or SIGTERM asks the game to quit at the end of the frame, which saves; a
// content load under way stops at its next object, and a first scene stopped so ends the run
// at once. A frame that does not end within GRACE_MS (a long scene build or step), or a second
// signal, ends the process the signal's default way: a save being written then is still whole
// (writes are atomic). The deadline's timer is made beforehand: only arming it is safe inside a
// signal handler.
#ifndef __EMSCRIPTEN__
constexpr long GRACE_MS = 750;
volatile std::sig_atomic_t g_quitSignal = SIGTERM;
timer_t g_grace;
bool g_haveGrace = false;

extern "C" void OnGraceOver(int) {
  std::signal(g_quitSignal, SIG_DFL);
  std::raise(g_quitSignal);
}

void ArmGrace(long ms) {
  if (!g_haveGrace) return;
  itimerspec when{};
  when.it_value.tv_sec = ms / 1000;
  when.it_value.tv_nsec = (ms % 1000) * 1000000;
  timer_settime(g_grace, 0, &when, nullptr);  // 0 ms disarms it
}
#endif

extern "C" void OnQuitSignal(int signal) {
  if (engine::Application::QuitRequested()) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  engine::Application::Quit();
#ifndef __EMSCRIPTEN__
  g_quitSignal = signal;
  ArmGrace(GRACE_MS);  // OnGraceOver then ends the process
#endif
}

}  // namespace

void RegisterTypes() {
  RegisterGameTypes();
  Stackyard::RegisterKitTypes();
  DescribePhysicsState();
}

void Prepare(const Options& options) {
  RegisterTypes();
  engine::Application::SetPersistentDataPath(options.dataDir.empty() ? DefaultDataDir()
                                                                     : options.dataDir);
  // A run killed while saving leaves a temporary file beside the save it was replacing.
  engine::JsonFileStore::RemoveLeftovers(engine::Application::PersistentDataPath());
  engine::Application::ClearQuitRequest();
  engine::JsonFileStore::ClearFailedWrites();
  std::signal(SIGINT, OnQuitSignal);
  std::signal(SIGTERM, OnQuitSignal);
#ifndef __EMSCRIPTEN__
  std::signal(SIGALRM, OnGraceOver);
  if (!g_haveGrace) {
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGALRM;
    g_haveGrace = timer_create(CLOCK_MONOTONIC, &expiry, &g_grace) == 0;
  }
  ArmGrace(0);
#endif
}

void LiftQuitDeadline() {
#ifndef __EMSCRIPTEN__
  ArmGrace(0);
#endif
}

engine::WorldSettings MakeSettings(const Options& options) {
  engine::WorldSettings settings;
  settings.fixedFrameTime = 1.0f / 60.0f;
  if (!options.contentDir.empty()) settings.contentRoot = options.contentDir;
  if (options.seed) {
    settings.seedRandom = true;
    settings.seed = *options.seed;
  }
  return settings;
}

bool LoadFirstScene(engine::World& world, const Options& options, std::ostream& err) {
  try {
    world.LoadScene(options.scene);
  } catch (const engine::LoadStopped& e) {
    // Nothing of the scene was built; the run ends at its first look at Done, as a quit does.
    err << "bricktown: " << e.what() << "\n";
  } catch (const engine::ContentError& e) {
    err << "bricktown: cannot start: " << e.what() << "\n";
    return false;
  }
  return true;
}

bool Done(const Options& options, engine::World& world) {
  if (engine::Application::QuitRequested()) {
    LiftQuitDeadline();
    return true;
  }
  if (options.frames && world.clock().frameCount >= static_cast<uint64_t>(*options.frames))
    return true;
  if (options.seconds && world.clock().gameTime + 1e-9 >= *options.seconds) return true;
  return false;
}

const std::string& ContentFailure(engine::World& world) {
  return world.content().firstError();
}

SaveData100 ProgressOnDisk() {
  std::filesystem::path file =
      std::filesystem::path(engine::Application::PersistentDataPath()) / SaveGameManager::FILE_NAME;
  auto entries = engine::JsonFileStore::ReadEntries(file);
  if (!entries) return {};
  auto it = entries->find("SaveData100");
  if (it == entries->end()) return {};
  std::vector<std::string> problems;
  return ReadSaveData100(*it, problems);
}

SaveData100 SavedProgress(engine::World& world) {
  if (auto* save = world.FindFirst<SaveGameManager>()) return save->saveData;
  return ProgressOnDisk();
}

bool ReportFailedSaves(std::ostream& err) {
  auto failed = engine::JsonFileStore::FailedWrites();
  for (auto& [file, reason] : failed)
    err << "bricktown: the progress was not saved: " << file << ": " << reason << "\n";
  return !failed.empty();
}

SaveData100 ReadSavedProgress(const std::string& folder, std::string* problem) {
  std::filesystem::path file = std::filesystem::path(folder) / SaveGameManager::FILE_NAME;
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) return {};
  // The store's own reader, with its bounds on length, nesting and numbers, rather than a parse
  // of whatever the file holds.
  std::string why;
  auto entries = engine::JsonFileStore::ReadEntries(file, &why);
  std::vector<std::string> problems;
  SaveData100 saved;
  if (entries && entries->contains("SaveData100"))
    saved = ReadSaveData100(entries->at("SaveData100"), problems);
  if (!entries) problems.push_back(why);
  if (!problems.empty() && problem)
    *problem = file.string() + " cannot be read (" + problems.front() +
               "); a fresh game starts at level 1";
  return problems.empty() ? saved : SaveData100{};
}

void Summary(engine::World& world, std::ostream& out) {
  SaveData100 saved = ProgressOnDisk();
  out << "level=" << saved.level << " coins=" << saved.coins
      << " frames=" << world.clock().frameCount << " time=" << std::fixed << std::setprecision(2)
      << world.clock().gameTime << "\n";
}

}  // namespace bricktown
