#pragma once
// Program-wide facts the platform sets up before the first scene: where saves go, and whether
// the program was asked to quit.

#include <string>

namespace engine {

class Application {
 public:
  // The folder for files that must survive between runs (save games). Created on first use.
  static const std::string& PersistentDataPath();
  static void SetPersistentDataPath(std::string path);

  // Asks the platform loop to end after the current frame (it then sends OnApplicationQuit).
  static void Quit();
  static bool QuitRequested();
  static void ClearQuitRequest();
};

}  // namespace engine
