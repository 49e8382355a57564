#include "apps/bricktown/game_setup.h"

#include <csignal>
#ifndef __EMSCRIPTEN__
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "apps/bricktown/replay.h"
#include "engine/core/application.h"
#include "engine/storage/json_file_store.h"
#include "game/game.h"
#include "kit/kit.h"

namespace bricktown {
namespace {

// The first Ctrl+C or SIGTERM asks the game to quit at the end of the frame, which saves; a
// content load under way stops at its next object, and a first scene stopped so ends the run at
// once. A frame that does not end within GRACE_MS (a long scene build or step), or a second
// signal, ends the process the signal's default way: a save being written then is still whole
// (writes are atomic), and the folder given to RemoveOnForcedQuit is removed first. The
// deadline's timer is made beforehand: only arming it is safe inside a signal handler.
#ifndef __EMSCRIPTEN__
constexpr long GRACE_MS = 750;
timer_t g_grace;
bool g_haveGrace = false;

void ArmGrace(long ms) {
  if (!g_haveGrace) return;
  itimerspec when{};
  when.it_value.tv_sec = ms / 1000;
  when.it_value.tv_nsec = (ms % 1000) * 1000000;
  timer_settime(g_grace, 0, &when, nullptr);  // 0 ms disarms it
}

// RemoveOnForcedQuit's folder, for the signal handler: written while `g_forcedQuitFolderSet`
// is 0, read only while it is 1.
char g_forcedQuitFolder[4096];
volatile std::sig_atomic_t g_forcedQuitFolderSet = 0;

// Removes a flat folder (its entries, then itself) with system calls only, so a signal handler
// may call it: the process is ending and std::filesystem may allocate or take locks.
void RemoveFolderNow(const char* path) {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    alignas(dirent64) char buffer[4096];
    // Entries removed while the folder is read may hide others from that pass: it is read
    // again until a pass removes nothing (one or two passes for a data folder's few files).
    for (int pass = 0; pass < 8; ++pass) {
      bool removed = false;
      lseek(fd, 0, SEEK_SET);
      for (ssize_t got; (got = getdents64(fd, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < got;) {
          const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
          at += entry->d_reclen;
          const char* name = entry->d_name;
          if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
          if (unlinkat(fd, name, 0) == 0) removed = true;
        }
      if (!removed) break;
    }
    close(fd);
  }
  rmdir(path);
}
#endif

// The process ends now, on `signal`, as it would have without a handler.
void EndNow(int signal) {
#ifndef __EMSCRIPTEN__
  if (g_forcedQuitFolderSet) RemoveFolderNow(g_forcedQuitFolder);
#endif
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

extern "C" void OnQuitSignal(int signal) {
  if (engine::Application::QuitRequested()) {
    EndNow(signal);
    return;
  }
  engine::Application::Quit();
#ifndef __EMSCRIPTEN__
  ArmGrace(GRACE_MS);  // OnGraceOver then ends the process
#endif
}

// The quit did not end within GRACE_MS.
extern "C" void OnGraceOver(int signal) {
  EndNow(signal);
}

void Catch(int signal, void (*handler)(int)) {
#ifndef __EMSCRIPTEN__
  struct sigaction action {};
  action.sa_handler = handler;
  // One handler at a time: a quit signal that comes during another's handler waits for it, so
  // the second of two signals always finds the quit asked for.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGALRM);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
#else
  std::signal(signal, handler);
#endif
}

}  // namespace

void CatchQuitSignals() {
  engine::Application::ClearQuitRequest();
  Catch(SIGINT, OnQuitSignal);
  Catch(SIGTERM, OnQuitSignal);
#ifndef __EMSCRIPTEN__
  Catch(SIGALRM, OnGraceOver);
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

void RemoveOnForcedQuit(const std::string& folder) {
#ifndef __EMSCRIPTEN__
  g_forcedQuitFolderSet = 0;
  if (folder.empty() || folder.size() >= sizeof g_forcedQuitFolder) return;
  folder.copy(g_forcedQuitFolder, folder.size());
  g_forcedQuitFolder[folder.size()] = 0;
  g_forcedQuitFolderSet = 1;
#else
  (void)folder;
#endif
}

void RegisterTypes() {
  RegisterGameTypes();
  Stackyard::RegisterKitTypes();
  DescribePhysicsState();
}

void Prepare(const Options& options, bool catchQuitSignals) {
  RegisterTypes();
  engine::Application::SetPersistentDataPath(options.dataDir.empty() ? DefaultDataDir()
                                                                     : options.dataDir);
  // A run killed while saving leaves a temporary file beside the save it was replacing.
  engine::JsonFileStore::RemoveLeftovers(engine::Application::PersistentDataPath());
  engine::JsonFileStore::ClearFailedWrites();
  if (catchQuitSignals) CatchQuitSignals();
}

engine::WorldSettings MakeSettings(const Options& options) {
  engine::WorldSettings settings;
  settings.fixedFrameTime = 1.0f / 60.0f;
  if (!options.contentDir.empty()) settings.contentRoot = options.contentDir;
  // Tests whether a seed was given, not its value, so a seed of 0 counts. Without one the settings
  // keep their own defaults, as does the content root when no folder is named.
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
  // A load the scene's creation steps asked for and only logged failed: the scene is half built.
  if (!ContentFailure(world).empty()) {
    err << "bricktown: cannot start: " << ContentFailure(world) << "\n";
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
  // The reader needs somewhere to put what it finds wrong; callers that want a reason use
  // ReadSavedProgress.
  std::vector<std::string> problems;
  return ReadSaveData100(*it, problems);
}

SaveData100 SavedProgress(engine::World& world) {
  // The live record can be ahead of the file, so it is preferred while it exists.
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
