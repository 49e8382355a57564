/*
 * Holds the data folder's path and the quit flag as program-wide state behind static functions.
 */
#include "engine/core/application.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {
std::string& DataPath() {
  static std::string path = "bricktown-data";
  return path;
}
// Set from signal handlers too, so it is a lock-free atomic.
std::atomic<bool> g_quit{false};
}  // namespace

// The folder is created if needed on each call, not just the first. A failure is logged and the
// path returned all the same, so callers still have to handle failing writes.
const std::string& Application::PersistentDataPath() {
  std::error_code ec;
  std::filesystem::create_directories(DataPath(), ec);
  if (ec) Log::Error("cannot create the data folder " + DataPath() + ": " + ec.message());
  return DataPath();
}

void Application::SetPersistentDataPath(std::string path) {
  DataPath() = std::move(path);
}
void Application::Quit() {
  g_quit.store(true);
}
bool Application::QuitRequested() {
  return g_quit.load();
}
void Application::ClearQuitRequest() {
  g_quit.store(false);
}

}  // namespace engine
