/*
 * Holds the level and coin count in memory and moves them to and from a JSON file. Loading is
 * lenient: an unusable field is replaced or clamped and reported, and the rest of the record is
 * kept. The methods that change the counts use saturating sums, so results stay within the
 * record's limits. Coin changes wait in memory until SaveAndSync, which runs when a level is done
 * and when the application pauses or quits. OnAwake must come before the level events, as it
 * creates the analytics object they use.
 */
#include "game/shared/save_game_manager.h"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "foundation/base/ads/kavel_analytics_dummy.h"

namespace {

// One whole-number field of the record: its value clamped to [lowest, highest], or its default
// when it is missing or not a whole number.
int ReadCount(const nlohmann::json& entry, const char* name, int fallback, int lowest, int highest,
              std::vector<std::string>& problems) {
  auto it = entry.find(name);
  if (it == entry.end()) {
    problems.push_back(std::string("\"") + name + "\" is missing; using " +
                       std::to_string(fallback));
    return fallback;
  }
  // A double holds signed, unsigned and floating input alike, so 3000000000 can be compared with
  // the limits without wrapping as an int would.
  double value = 0;
  // The library also reports unsigned numbers as integers, hence the second test; they take the
  // next branch.
  if (it->is_number_integer() && !it->is_number_unsigned()) {
    value = static_cast<double>(it->get<int64_t>());
  } else if (it->is_number_unsigned()) {
    value = static_cast<double>(it->get<uint64_t>());
  } else if (it->is_number_float() && std::isfinite(it->get<double>()) &&
             std::trunc(it->get<double>()) == it->get<double>()) {
    // A float without a fraction is accepted: 3.0 reads as 3, while 3.5 falls through to the
    // default.
    value = it->get<double>();
  } else {
    problems.push_back(std::string("\"") + name + "\" is " + it->dump() +
                       ", not a whole number; using " + std::to_string(fallback));
    return fallback;
  }
  // Tested before the cast at the end, since converting a double outside int's range is undefined.
  // A value out of range goes to the nearer limit, not to the default.
  if (value < lowest || value > highest) {
    int clamped = value < lowest ? lowest : highest;
    problems.push_back(std::string("\"") + name + "\" is " + it->dump() + ", outside " +
                       std::to_string(lowest) + " to " + std::to_string(highest) + "; using " +
                       std::to_string(clamped));
    return clamped;
  }
  return static_cast<int>(value);
}

// a + b kept within [lowest, highest], without overflowing on the way.
int SaturatedAdd(int a, int64_t b, int lowest, int highest) {
  // b is 64 bits wide, so a is widened too and the sum of two int-sized values cannot overflow.
  int64_t sum = a + b;
  if (sum < lowest) return lowest;
  if (sum > highest) return highest;
  return static_cast<int>(sum);
}

}  // namespace

void to_json(nlohmann::json& j, const SaveData100& record) {
  j = nlohmann::json{{"level", record.level}, {"coins", record.coins}};
}

void from_json(const nlohmann::json& j, SaveData100& record) {
  // Throws when a field is absent. OnAwake reads through ReadSaveData100 instead, which tolerates
  // that.
  j.at("level").get_to(record.level);
  j.at("coins").get_to(record.coins);
}

SaveData100 ReadSaveData100(const nlohmann::json& entry, std::vector<std::string>& problems) {
  SaveData100 record;
  if (!entry.is_object()) {
    problems.push_back("the record is " + std::string(entry.type_name()) +
                       ", not an object; using a fresh record");
    return record;
  }
  record.level = ReadCount(entry, "level", 1, 1, SaveData100::MAX_LEVEL, problems);
  record.coins =
      ReadCount(entry, "coins", 0, SaveData100::MIN_COINS, SaveData100::MAX_COINS, problems);
  for (auto& [key, value] : entry.items())
    if (key != "level" && key != "coins")
      problems.push_back("\"" + key + "\" is not a field of the record; dropped");
  return record;
}

std::unique_ptr<engine::JsonFileStore>& SaveGameManager::File() {
  // Created on the first call and empty until OnAwake fills it; returning a reference is what
  // allows that assignment.
  static std::unique_ptr<engine::JsonFileStore> file;
  return file;
}

void SaveGameManager::OnAwake() {
  Singleton::OnAwake();
  File() = std::make_unique<engine::JsonFileStore>(FILE_NAME);
  saveData = SaveData100{};
  if (const nlohmann::json* entry = File()->Find(saveData100Tag)) {
    std::vector<std::string> problems;
    saveData = ReadSaveData100(*entry, problems);
    if (!problems.empty()) {
      std::string text;
      for (auto& p : problems) text += (text.empty() ? "" : "; ") + p;
      engine::Log::Warning(std::string(FILE_NAME) + ": " + saveData100Tag + ": " + text);
      // Set aside because the next save replaces the stored record with the corrected one.
      File()->KeepCopyAside("the saved record was not used as it stands");
    }
  }
  analytics_ = std::make_unique<Kavel::Base::KavelAnalyticsDummy>();
}

void SaveGameManager::AddCoins(int amount) {
  saveData.coins =
      SaturatedAdd(saveData.coins, amount, SaveData100::MIN_COINS, SaveData100::MAX_COINS);
}

void SaveGameManager::UseCoins(int amount) {
  // Widened before negating, because the lowest int has no positive counterpart in 32 bits.
  saveData.coins = SaturatedAdd(saveData.coins, -static_cast<int64_t>(amount),
                                SaveData100::MIN_COINS, SaveData100::MAX_COINS);
}

void SaveGameManager::OnLevelStarted() {
  analytics_->OnLevelStarted(saveData.level);
}

void SaveGameManager::OnLevelDone() {
  // Reported before the number goes up: finishing level 4 reports 4 and saves 5. At MAX_LEVEL the
  // number stays put.
  analytics_->OnLevelCompleted(saveData.level);
  saveData.level = SaturatedAdd(saveData.level, 1, 1, SaveData100::MAX_LEVEL);
  SaveAndSync();
}

void SaveGameManager::OnLevelFailed() {
  analytics_->OnLevelFailed(saveData.level);
}

bool SaveGameManager::SaveAndSync() {
  // Handed over first so that the write includes the current values. The result is false if there
  // is no file store or the write fails.
  Save(saveData100Tag, saveData);
  return File() && File()->WriteToFile();
}

void SaveGameManager::OnApplicationPause(bool paused) {
  // Mobile systems may end a paused application without a quit call, so progress is written on the
  // way into the pause.
  if (paused) SaveAndSync();
}

void SaveGameManager::OnApplicationQuit() {
  SaveAndSync();
}
