/*
 * Refuses a list loaded from a file when two entries share a guid, and removes empty entries in
 * two separate ways. One works on the references in memory and leaves the asset file alone. The
 * other edits the JSON file and leaves lists in memory alone.
 */
#include "kit/save/saveables_list.h"

#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/storage/save_file.h"

namespace Stackyard::Save {

void SaveablesList::Describe(engine::TypeBuilder<SaveablesList>& t) {
  t.Field("_saveables", &SaveablesList::_saveables)
      .Action("Remove empty elements", &SaveablesList::RemoveEmptyElementsAction);
}

void SaveablesList::OnEnable() {
  // Lists made at run time (tests, tools) are checked by the save manager when it uses them.
  if (path().empty()) return;
  std::unordered_map<std::string, size_t> firstAt;  // guid → position
  for (size_t i = 0; i < _saveables.size(); ++i) {
    const SaveableSO* s = _saveables[i].Get();
    if (!s) continue;
    // emplace does not replace an existing entry, so firstAt keeps the earliest position: with
    // guids A, B, A the third entry fails with i = 2 and it->second = 0.
    auto [it, added] = firstAt.emplace(s->GetGuid(), i);
    if (added) continue;
    // Equal guids mean one asset listed again or two assets sharing a guid; comparing the pointers
    // picks the message.
    const SaveableSO* first = _saveables[it->second].Get();
    const std::string name = s->path().empty() ? s->name() : s->path();
    throw engine::ContentError(
        path() + ": _saveables[" + std::to_string(i) + "]: " +
        (first == s ? name + " is listed already as _saveables[" + std::to_string(it->second) + "]"
                    : name + " has the _guid \"" + s->GetGuid() + "\" of _saveables[" +
                          std::to_string(it->second) + "] (" +
                          (first->path().empty() ? first->name() : first->path()) + ")") +
        "; a saveable is listed once, or its entry would be neither restored nor saved");
  }
}

int SaveablesList::RemoveEmptyElements() {
  // From the last entry down, so the positions still to visit do not move.
  int removed = 0;
  // The condition tests i before lowering it, so the body sees size - 1 down to 0 and an empty
  // list is never entered, although size_t cannot go negative.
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
  // The order matters: operator[] with a name throws on a JSON array, and on an object lacking
  // "asset" it would insert a null member.
  if (!j.is_object() || !j.contains("asset") || j["asset"] != StaticType().name())
    throw engine::ContentError(name + ": not a " + StaticType().name() + " asset file");
  if (!j.contains("_saveables")) return 0;
  auto& list = j["_saveables"];
  if (!list.is_array()) throw engine::ContentError(name + ": _saveables: expected a list");
  int removed = 0;
  for (size_t i = list.size(); i-- > 0;) {
    if (!list[i].is_null()) continue;
    list.erase(i);
    ++removed;
  }
  // With no null entry found, the file is not written at all.
  if (removed > 0 && !engine::WriteFileAtomically(file, j.dump(2) + "\n"))
    throw engine::ContentError(name + ": the cleaned list could not be written");
  return removed;
}

}  // namespace Stackyard::Save
