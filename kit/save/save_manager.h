#pragma once
// The kit's save manager: restores the listed saveables from "gamedata.json" in the persistent
// data folder on its first frame, and writes them back when the application is paused (sent to
// the background) or quits. There is no other save, neither periodic nor on change.
//
// The player's numbers are never lost:
// - the file is replaced atomically (a temporary file beside it, flushed, renamed over it), so a
//   crash or a kill while saving leaves the previous file or the new one, never a broken one;
// - a write that fails is logged and the previous file stays;
// - a file that cannot be used at all (beyond the bounds of SaveData, not of the file's shape,
//   an identifier given twice) is reported with its place and moved aside to
//   "gamedata.json.unreadable" ("-2", "-3", … when taken), where the next save cannot overwrite
//   it, and every listed variable starts from its initial value;
// - a file that reads but holds pairs, members or list entries that cannot be used is restored
//   as far as it can be and copied aside the same way, with a warning, before anything is
//   written; a pair whose value cannot be used costs only its own variable, which starts from
//   its initial value, and is left out of the next save; lists of different lengths restore
//   keys[i] with values[i] below the shorter length (three keys and two values restore the first
//   two keys only), and the warning names both lengths;
// - identifiers found in the file but not listed by the scene are kept: every save writes them
//   back as they were;
// - nothing is written before the restore has run, so a pause or quit during the scene's very
//   first frame cannot replace the file with values that were never restored.
// The file is written in the order identifiers entered the manager's record during the run: at
// the first save (after the restore), the listed saveables in list order, then the file's other
// entries in the order the file held them; a saveable listed later in the run joins the end. A
// listed saveable missing from the file keeps the value it has (0 for a fresh variable).

#include <optional>
#include <string>

#include "engine/core/behaviour.h"
#include "kit/save/save_data.h"
#include "kit/save/saveables_list.h"

namespace Stackyard::Save {

class SaveManager : public engine::Behaviour {
  ENGINE_TYPE_NAMED(SaveManager, "Stackyard.Save.SaveManager", engine::Behaviour)
 public:
  static constexpr const char* FILE_NAME = "gamedata.json";
  static void Describe(engine::TypeBuilder<SaveManager>& t);

  void SetList(SaveablesList* list) { _itemListToSave = list; }
  SaveablesList* List() const { return _itemListToSave.Get(); }

  // Reads the file (when there is one) into the listed saveables, in list order; each restore
  // raises the variable's change event. Runs on the manager's first frame. Reading never
  // recurses and is bounded (SaveData), so no file can crash or stall the start.
  void RestoreAll();
  // Captures every listed saveable and writes the file, in the order above. Returns false when
  // nothing was written (the write failed, which is logged, or the restore has not run yet).
  bool SaveAll();
  bool HasRestored() const { return restored_; }
  void SaveAllAction() { SaveAll(); }

  // The save file's full path, shared by every manager; set when a manager is created.
  static const std::string& SavePath() { return savePath(); }

 protected:
  void OnCreate() override;
  void Start() override { RestoreAll(); }
  void OnApplicationPause(bool paused) override {
    if (paused) SaveAll();
  }
  void OnApplicationQuit() override { SaveAll(); }

 private:
  static std::string& savePath();
  // The listed saveables that can be saved: a present asset with an identifier not used by an
  // earlier entry. The others are logged once.
  std::vector<SaveableSO*> UsableSaveables();
  // The file's record, or none when there is no file or it cannot be used (then reported and
  // kept aside).
  static std::optional<SaveData> ReadSaveFile();

  engine::Ref<SaveablesList> _itemListToSave;
  SaveData _saveData;  // the file's entries as restored, then every save's: its map only grows
  bool restored_ = false;
  bool savedOnce_ = false;  // the record was put in the written order by this run's first save
  bool listProblemsLogged_ = false;
};

}  // namespace Stackyard::Save
