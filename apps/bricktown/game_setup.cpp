#include "apps/bricktown/game_setup.h"

#include <csignal>
#ifndef __EMSCRIPTEN__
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

// The first Ctrl+C or SIGTERM asks the game to quit at the end of the frame, which saves. A
// frame that does not end in time (GRACE_SECONDS), or a second signal, ends the process the
// signal's default way: a save being written then is still whole (writes are atomic).
#ifndef __EMSCRIPTEN__
constexpr unsigned GRACE_SECONDS = 5;
#endif

extern "C" void OnQuitSignal(int signal) {
  if (engine::Application::QuitRequested()) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  engine::Application::Quit();
#ifndef __EMSCRIPTEN__
  alarm(GRACE_SECONDS);  // SIGALRM's default action ends the process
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
  if (engine::Application::QuitRequested()) return true;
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
  std::ifstream in(file);
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  try {
    if (doc.is_discarded() || !doc.is_object()) throw std::runtime_error("it is not a JSON object");
    if (!doc.contains("SaveData100")) return {};
    return doc.at("SaveData100").get<SaveData100>();
  } catch (const std::exception& e) {
    if (problem)
      *problem =
          file.string() + " cannot be read (" + e.what() + "); a fresh game starts at level 1";
    return {};
  }
}

void Summary(engine::World& world, std::ostream& out) {
  SaveData100 saved = ProgressOnDisk();
  out << "level=" << saved.level << " coins=" << saved.coins
      << " frames=" << world.clock().frameCount << " time=" << std::fixed << std::setprecision(2)
      << world.clock().gameTime << "\n";
}

}  // namespace bricktown
