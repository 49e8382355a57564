#pragma once
// Saveables: the shared data assets whose values the save manager keeps between runs.
//
// Each saveable is stored under its `_guid`, a text written in its asset file when the asset is
// made and never changed afterwards (changing it loses the saved value). Guids are unique: a
// second loaded saveable with the same guid is a load error naming both files, since the two
// would overwrite each other's value in the save file.

#include <any>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/reflection.h"

namespace Stackyard::Save {

class SaveableSO : public engine::Asset {
  ENGINE_TYPE_NAMED(SaveableSO, "Stackyard.Save.SaveableSO", engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<SaveableSO>& t);

  const std::string& GetGuid() const { return _guid; }
  // For saveables made at run time (tools, tests); content files write "_guid".
  void SetGuid(std::string guid) { _guid = std::move(guid); }

  // The value a first start uses (no save file yet).
  virtual std::any GetDefaultValue() const = 0;
  // Takes a restored value. The save manager passes 32-bit ints only.
  virtual void RestoreState(const std::any& state) = 0;
  // The value to save.
  virtual std::any CaptureState() const = 0;

  // Raises Loaded. Nothing in the kit calls it; a scene may, once its saveables are restored.
  void OnLoaded() { Loaded.Invoke(); }
  engine::Event<> Loaded;

 protected:
  // Checks the guid once the asset is loaded: present, and not used by another saveable.
  void OnEnable() override;

 private:
  std::string _guid;
};

}  // namespace Stackyard::Save
