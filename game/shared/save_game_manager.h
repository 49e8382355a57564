#pragma once
// The player's progress, the level number and the coin count, in one record that survives
// restarts. Changes go to memory; the record is written to "savegame.json" in the persistent
// data folder when the application is paused (going into the background) or quits, and when a
// level is done (so a crash or a closed browser tab right after a level does not lose it).
//
// Reading is forgiving field by field: a missing or unusable field (wrong type, not a whole
// number) takes its own default and the other field keeps its value; numbers outside the sane
// bounds below are clamped. Either way the log says so and the file as it was is kept aside
// ("savegame.json.unreadable…") before the next write replaces it. A file that cannot be read
// at all (not JSON, a key given twice: engine::JsonFileStore) is moved aside the same way and
// the game starts from a fresh record.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/storage/json_file_store.h"
#include "foundation/base/ads/kavel_analytics.h"
#include "foundation/base/singletons/singleton.h"

struct SaveData100 {
  int level = 1;  // the level to play, from 1
  int coins = 0;  // coins owned

  // The sane bounds: counting up saturates there, and a file beyond them is clamped.
  static constexpr int MAX_LEVEL = 1'000'000;
  static constexpr int MAX_COINS = 1'000'000'000;
  static constexpr int MIN_COINS = -MAX_COINS;  // spending does not check the balance
};
// The record as the store keeps it, {"level": …, "coins": …}. Reading takes both fields as they
// are and fails on a missing one; ReadSaveData100 is the forgiving reader for a file on disk.
void to_json(nlohmann::json& j, const SaveData100& record);
void from_json(const nlohmann::json& j, SaveData100& record);

// Reads a stored record field by field; `problems` gets one line per field that was missing,
// unusable or clamped (empty when the entry was used as it is).
SaveData100 ReadSaveData100(const nlohmann::json& entry, std::vector<std::string>& problems);

class SaveGameManager : public Kavel::Base::Singleton<SaveGameManager> {
  ENGINE_TYPE(SaveGameManager, Kavel::Base::Singleton<SaveGameManager>)
 public:
  static void Describe(engine::TypeBuilder<SaveGameManager>& t) {
    t.State(&SaveGameManager::HashState);
  }
  static constexpr const char* FILE_NAME = "savegame.json";
  const std::string saveData100Tag = "SaveData100";

  int Level() const { return saveData.level; }
  int Coins() const { return saveData.coins; }
  // Memory only. The count saturates at SaveData100::MIN_COINS / MAX_COINS instead of
  // wrapping; spending does not check the balance (the payment only pays while Coins() >= 1).
  void AddCoins(int amount);
  void UseCoins(int amount);

  void OnLevelStarted();
  // Reports the level completed, counts it up (up to SaveData100::MAX_LEVEL) and writes the save.
  void OnLevelDone();
  void OnLevelFailed();

  template <class T>
  T Load(const std::string& tag, T defaultValue) const {
    return File() ? File()->Get(tag, defaultValue) : defaultValue;
  }
  template <class T>
  void Save(const std::string& tag, const T& value) {
    if (File()) File()->Set(tag, value);
  }
  // Puts the live record into the store, then writes the store to its file. False (and logged)
  // when the file could not be written.
  bool SaveAndSync();

  Kavel::Base::KavelAnalytics& analytics() { return *analytics_; }
  // For tests and for a real service: replaces the stand-by analytics.
  void SetAnalytics(std::unique_ptr<Kavel::Base::KavelAnalytics> analytics) {
    analytics_ = std::move(analytics);
  }

  SaveData100 saveData;

 protected:
  void OnAwake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static std::unique_ptr<engine::JsonFileStore>& File();
  void HashState(engine::StateHasher& h) const {  // the live record, for the state digest
    h.Add(saveData.level);
    h.Add(saveData.coins);
  }
  std::unique_ptr<Kavel::Base::KavelAnalytics> analytics_;
};
