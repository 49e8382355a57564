/*
 * Holds the player's record in memory and moves it to and from a JSON store that OnAwake opens.
 * Level events go to the analytics with the level number as it stands at that moment.
 */
#include "game/flow/save_game_manager.h"

#include "foundation/base/kavel_analytics_dummy.h"

// Null until OnAwake fills it, hence the tests before use.
std::unique_ptr<engine::JsonFileStore>& SaveGameManager::File() {
  static std::unique_ptr<engine::JsonFileStore> file;
  return file;
}

void SaveGameManager::OnAwake() {
  Singleton::OnAwake();
  File() = std::make_unique<engine::JsonFileStore>(FILE_NAME);
  saveData = Load(saveData100Tag, SaveData100{});
  // The level hooks dereference this without a check, so it must exist before they run.
  analytics_ = std::make_unique<Kavel::Base::KavelAnalyticsDummy>();
}

void SaveGameManager::OnLevelStarted() { analytics_->OnLevelStarted(saveData.level); }

void SaveGameManager::OnLevelDone() {
  analytics_->OnLevelCompleted(saveData.level);
  saveData.level += 1;
}

void SaveGameManager::OnLevelFailed() { analytics_->OnLevelFailed(saveData.level); }

void SaveGameManager::SaveAndSync() {
  Save(saveData100Tag, saveData);
  if (File()) File()->WriteToFile();
}

void SaveGameManager::OnApplicationPause(bool paused) {
  if (paused) SaveAndSync();
}

void SaveGameManager::OnApplicationQuit() { SaveAndSync(); }
