/*
 * Drops the empty entries of a saveables list, either from the loaded asset or straight from its
 * JSON file. The two paths differ in what counts as empty: in memory it is a reference that tests
 * false, in the file only a literal null, so a path to a missing asset stays there.
 */
#include "kit/save/saveables_list.h"

#include <nlohmann/json.hpp>

#include "engine/storage/save_file.h"

namespace Stackyard::Save {

void SaveablesList::Describe(engine::TypeBuilder<SaveablesList>& t) {
  t.Field("_saveables", &SaveablesList::_saveables)
      .Action("Remove empty elements", &SaveablesList::RemoveEmptyElementsAction);
}

int SaveablesList::RemoveEmptyElements() {
  // From the last entry down, so the positions still to visit do not move.
  int removed = 0;
  // The test comes before the decrement, so an empty list ends at once without the unsigned index
  // wrapping. For [null, A, null], i = 2 and i = 0 are erased and 2 is returned.
  for (size_t i = _saveables.size(); i-- > 0;) {
    if (_saveables[i]) continue;
    _saveables.erase(_saveables.begin() + static_cast<std::ptrdiff_t>(i));
    ++removed;
  }
  return removed;
}

int SaveablesList::RemoveEmptyElementsInFile(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::optional<std::string> text = engine::ReadWholeFile(file);
  if (!text) throw engine::ContentError(name + ": cannot open the file");
  // Keeps the file's own member order, so the rewrite changes nothing but the list.
  nlohmann::ordered_json j;
  try {
    j = nlohmann::ordered_json::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    throw engine::ContentError(name + ": not valid JSON: " + e.what());
  }
  // The order matters: indexing a non-object throws the JSON library's own error, and indexing a
  // missing key would insert it.
  if (!j.is_object() || !j.contains("asset") || j["asset"] != StaticType().name())
    throw engine::ContentError(name + ": not a " + StaticType().name() + " asset file");
  if (!j.contains("_saveables")) return 0;
  // A reference, so the erasures below show up when j is dumped.
  auto& list = j["_saveables"];
  if (!list.is_array()) throw engine::ContentError(name + ": _saveables: expected a list");
  int removed = 0;
  for (size_t i = list.size(); i-- > 0;) {
    if (!list[i].is_null()) continue;
    list.erase(i);
    ++removed;
  }
  // A file without nulls is not rewritten, which keeps its formatting as it was.
  if (removed > 0 && !engine::WriteFileAtomically(file, j.dump(2) + "\n"))
    throw engine::ContentError(name + ": the cleaned list could not be written");
  return removed;
}

}  // namespace Stackyard::Save
