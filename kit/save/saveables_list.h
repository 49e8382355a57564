#pragma once
// The ordered list of saveables a scene's save manager keeps. The order is the order of the
// save file's arrays on a first save. A list file that names one saveable twice is a load error
// naming the list, the saveable and both places: the second entry would be neither restored
// nor saved.
//
//   {"asset": "Stackyard.Save.SaveablesList", "_saveables": ["assets/kit/money.asset.json", …]}

#include <filesystem>
#include <vector>

#include "engine/core/asset.h"
#include "kit/save/saveable_so.h"

namespace Stackyard::Save {

class SaveablesList : public engine::Asset {
  ENGINE_TYPE_NAMED(SaveablesList, "Stackyard.Save.SaveablesList", engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<SaveablesList>& t);

  const std::vector<engine::Ref<SaveableSO>>& Saveables() const { return _saveables; }
  std::vector<engine::Ref<SaveableSO>>& Saveables() { return _saveables; }

  // "Remove empty elements": drops the entries that refer to no asset (written as null in the
  // file, or left behind by a removed asset), every one of them, the first included. Returns
  // how many were removed.
  int RemoveEmptyElements();
  void RemoveEmptyElementsAction() { RemoveEmptyElements(); }

  // The same action on a list's content file: rewrites the file (atomically) without its null
  // entries and returns how many there were. Throws engine::ContentError naming the file when it
  // is not a saveables list.
  static int RemoveEmptyElementsInFile(const std::filesystem::path& file);

 protected:
  // Checks a loaded list: no saveable is listed twice.
  void OnEnable() override;

 private:
  std::vector<engine::Ref<SaveableSO>> _saveables;
};

}  // namespace Stackyard::Save
