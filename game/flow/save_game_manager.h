#pragma once
// The player's progress, the level number and the coin count, in one record that survives
// restarts. Changes go to memory; the record is written to "savegame.json" in the persistent
// data folder when the application is paused (going into the background) or quits.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/storage/json_file_store.h"
#include "foundation/base/kavel_analytics.h"
#include "foundation/base/singleton.h"

struct SaveData100 {
  int level = 1;  // the level to play, from 1
  int coins = 0;  // coins owned
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(SaveData100, level, coins)
};

class SaveGameManager : public Kavel::Base::Singleton<SaveGameManager> {
  ENGINE_TYPE(SaveGameManager, Kavel::Base::Singleton<SaveGameManager>)
 public:
  static constexpr const char* FILE_NAME = "savegame.json";
  const std::string saveData100Tag = "SaveData100";

  int Level() const { return saveData.level; }
  int Coins() const { return saveData.coins; }
  void AddCoins(int amount) { saveData.coins += amount; }  // memory only; no bound
  void UseCoins(int amount) { saveData.coins -= amount; }  // memory only; no check

  void OnLevelStarted();
  void OnLevelDone();  // reports the level completed, then counts it up
  void OnLevelFailed();

  template <class T>
  T Load(const std::string& tag, T defaultValue) const {
    return File() ? File()->Get(tag, defaultValue) : defaultValue;
  }
  template <class T>
  void Save(const std::string& tag, const T& value) {
    if (File()) File()->Set(tag, value);
  }
  // Puts the live record into the store, then writes the store to its file.
  void SaveAndSync();

  Kavel::Base::KavelAnalytics& analytics() { return *analytics_; }
  // For tests and for a real service: replaces the stand-by analytics.
  void SetAnalytics(std::unique_ptr<Kavel::Base::KavelAnalytics> analytics) { analytics_ = std::move(analytics); }

  SaveData100 saveData;

 protected:
  void OnAwake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static std::unique_ptr<engine::JsonFileStore>& File();
  std::unique_ptr<Kavel::Base::KavelAnalytics> analytics_;
};
