/*
 * Moves values between the listed saveables and the save file. OnCreate works out the path, Start
 * restores, and pausing or quitting saves; both directions filter the list through
 * UsableSaveables. SaveAll depends on the flag that RestoreAll sets, and collects the values in
 * _saveData before writing the text made from it.
 */
#include "kit/save/save_manager.h"

#include <filesystem>
#include <set>
#include <stdexcept>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/storage/save_file.h"

namespace Stackyard::Save {

void SaveManager::Describe(engine::TypeBuilder<SaveManager>& t) {
  t.Field("_itemListToSave", &SaveManager::_itemListToSave)
      .Action("SaveAll", &SaveManager::SaveAllAction)
      .Action("RestoreAll", &SaveManager::RestoreAll);
}

// A function-local static gives the managers one path; it is empty until the first OnCreate.
std::string& SaveManager::savePath() {
  static std::string path;
  return path;
}

void SaveManager::OnCreate() {
  savePath() =
      (std::filesystem::path(engine::Application::PersistentDataPath()) / FILE_NAME).string();
}

// The first entry with an identifier keeps it and later ones are skipped. One flag covers a
// missing list and bad entries, so the first call reports and later calls filter in silence.
std::vector<SaveableSO*> SaveManager::UsableSaveables() {
  std::vector<SaveableSO*> out;
  SaveablesList* list = _itemListToSave.Get();
  if (!list) {
    if (!listProblemsLogged_)
      engine::Log::Error("SaveManager on \"" + sceneObject().name() +
                         "\": no saveables list is set; nothing is saved");
    listProblemsLogged_ = true;
    return out;
  }
  std::set<std::string> seen;
  for (auto& ref : list->Saveables()) {
    SaveableSO* s = ref.Get();
    if (!s) continue;  // an empty entry
    std::string problem;
    if (s->GetGuid().empty())
      problem = "has no _guid";
    else if (!seen.insert(s->GetGuid()).second)
      problem = "has the _guid \"" + s->GetGuid() + "\" of an earlier entry";
    if (!problem.empty()) {
      if (!listProblemsLogged_)
        engine::Log::Error(list->name() + ": the saveable " +
                           (s->path().empty() ? s->name() : s->path()) + " " + problem +
                           "; it is neither restored nor saved");
      continue;
    }
    out.push_back(s);
  }
  listProblemsLogged_ = true;
  return out;
}

void SaveManager::RestoreAll() {
  // Set before the file is looked at, so saving is allowed also when there is no file or it had to
  // be moved aside.
  restored_ = true;
  std::vector<SaveableSO*> saveables = UsableSaveables();
  const std::filesystem::path file = savePath();
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::optional<SaveData> parsed;
    std::string problem;
    if (std::optional<std::string> text = engine::ReadWholeFile(file)) {
      try {
        parsed = SaveData::FromJson(*text);
      } catch (const std::exception& e) {
        problem = e.what();
      }
    } else {
      problem = "it cannot be read";
    }
    if (parsed) {
      for (SaveableSO* s : saveables)
        if (std::optional<int32_t> value = parsed->saves.Find(s->GetGuid()))
          s->RestoreState(*value);
      return;  // the parsed record is dropped; saving builds its own
    }
    engine::KeepAside(file, problem, "every saved variable starts from its initial value");
  }
  // Reached when there is no file or it could not be used; a parsed file returns above, so listed
  // saveables missing from it do not get their defaults.
  for (SaveableSO* s : saveables) s->RestoreState(s->GetDefaultValue());
}

bool SaveManager::SaveAll() {
  if (!restored_) {
    engine::Log::Warning(std::string(FILE_NAME) +
                         " is not written: the saved values were not restored yet");
    return false;
  }
  for (SaveableSO* s : UsableSaveables()) {
    std::any state = s->CaptureState();
    // The pointer form of any_cast gives null for another type instead of throwing, so one
    // unsuitable saveable does not stop the others from being saved.
    if (const int32_t* value = std::any_cast<int32_t>(&state))
      _saveData.saves.Set(s->GetGuid(), *value);
    else
      engine::Log::Error(s->name() + ": only whole numbers are saved; its value is left out of " +
                         FILE_NAME);
  }
  return engine::WriteFileAtomically(savePath(), _saveData.ToJson());
}

}  // namespace Stackyard::Save
