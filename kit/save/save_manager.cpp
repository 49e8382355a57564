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

namespace {

// Copies a file that reads but is not used as it stands to the next free "…unreadable" name,
// as the game's store does, so the next save cannot destroy what the player had.
void KeepCopyAside(const std::filesystem::path& file, const std::string& problems) {
  std::error_code ec;
  std::filesystem::path aside = engine::FreeAsideName(file);
  std::filesystem::copy_file(file, aside, ec);
  engine::Log::Warning(file.string() + ": " + problems +
                       (ec ? "; keeping a copy of the file failed: " + ec.message()
                           : "; the file as it was is kept as " + aside.filename().string()));
}

}  // namespace

std::optional<SaveData> SaveManager::ReadSaveFile() {
  const std::filesystem::path file = savePath();
  std::string text, problem;
  bool missing = false;
  if (!engine::ReadWholeFile(file, text, problem, missing, SaveData::MAX_FILE_BYTES)) {
    if (missing) return std::nullopt;  // a first start
    if (problem == "it is a folder, not a file") {
      // Not the player's file: left where it is; saves will fail and say so.
      engine::Log::Error(file.string() + ": " + problem +
                         "; every saved variable starts from its initial value, and saves "
                         "cannot be written there");
      return std::nullopt;
    }
  } else {
    std::vector<std::string> problems;
    try {
      SaveData data = SaveData::FromJson(text, problems);
      if (!problems.empty()) {
        std::string joined;
        for (auto& p : problems) joined += (joined.empty() ? "" : "; ") + p;
        KeepCopyAside(file, joined);
      }
      return data;
    } catch (const SaveFileError& e) {
      problem = e.what();
    }
  }
  engine::KeepAside(file, problem, "every saved variable starts from its initial value");
  return std::nullopt;
}

void SaveManager::RestoreAll() {
  restored_ = true;
  savedOnce_ = false;  // the record is the file's again: the next save orders it
  std::vector<SaveableSO*> saveables = UsableSaveables();
  std::optional<SaveData> read = ReadSaveFile();
  if (!read) {
    _saveData = SaveData{};
    for (SaveableSO* s : saveables) s->RestoreState(s->GetDefaultValue());
    return;
  }
  // The file's entries stay in the record, the ones no scene lists included, so the next save
  // writes them back as they were.
  _saveData = std::move(*read);
  const std::set<std::string> unusable(_saveData.unusable.begin(), _saveData.unusable.end());
  for (SaveableSO* s : saveables) {
    if (std::optional<int32_t> value = _saveData.saves.Find(s->GetGuid()))
      s->RestoreState(*value);
    else if (unusable.contains(s->GetGuid()))
      s->RestoreState(s->GetDefaultValue());
  }
}

bool SaveManager::SaveAll() {
  if (!restored_) {
    engine::Log::Warning(std::string(FILE_NAME) +
                         " is not written: the saved values were not restored yet");
    return false;
  }
  // The record's order is the written order. The run's first save puts the listed saveables in
  // first, in list order, then the file's other entries in the file's order; later saves only
  // update values, and an identifier new to the record joins the end.
  OrderedSaves fromFile;
  const bool first = !savedOnce_;
  if (first) std::swap(fromFile, _saveData.saves);
  savedOnce_ = true;
  for (SaveableSO* s : UsableSaveables()) {
    std::any state = s->CaptureState();
    if (const int32_t* value = std::any_cast<int32_t>(&state)) {
      _saveData.saves.Set(s->GetGuid(), *value);
      continue;
    }
    engine::Log::Error(s->name() + ": only whole numbers are saved; its value is left out of " +
                       FILE_NAME);
    if (std::optional<int32_t> kept = fromFile.Find(s->GetGuid()))
      _saveData.saves.Set(s->GetGuid(), *kept);  // the file's value stays, in the list's place
  }
  if (first)
    for (const auto& [key, value] : fromFile.entries())
      if (!_saveData.saves.Contains(key)) _saveData.saves.Set(key, value);
  std::string text;
  try {
    text = _saveData.ToJson();
  } catch (const SaveFileError& e) {
    engine::ReportFailedWrite(savePath(), e.what());
    return false;
  }
  return engine::WriteFileAtomically(savePath(), text);
}

}  // namespace Stackyard::Save
