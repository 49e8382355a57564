/*
 * Converts between the ordered map of saved values and the JSON text of the save file. Writing
 * flattens the map into two parallel lists; reading checks the text step by step, from syntax to
 * shape to each pair, and fills lists and map together. A fault throws out of FromJson, so a
 * caller does not get a half-filled result.
 */
#include "kit/save/save_data.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Stackyard::Save {

// emplace leaves an existing key's position alone, and a new key gets the size before the append,
// which is its index in entries_. After setting a, b and a again, a is still at 0 with its new
// value.
void OrderedSaves::Set(const std::string& key, int32_t value) {
  auto [it, added] = index_.emplace(key, entries_.size());
  if (added)
    entries_.emplace_back(key, value);
  else
    entries_[it->second].second = value;
}

std::optional<int32_t> OrderedSaves::Find(const std::string& key) const {
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  return entries_[it->second].second;
}

std::string SaveData::ToJson() {
  keys.clear();
  values.clear();
  for (auto& [key, value] : saves.entries()) {
    keys.push_back(key);
    values.push_back(value);
  }
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["keys"] = keys;
  j["values"] = values;
  return j.dump();
}

SaveData SaveData::FromJson(const std::string& text) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(std::string("it is not valid JSON (") + e.what() + ")");
  }
  if (!j.is_object())
    throw std::runtime_error("it holds " + std::string(j.type_name()) + " instead of an object");
  for (const char* member : {"keys", "values"}) {
    if (!j.contains(member))
      throw std::runtime_error(std::string("it has no \"") + member + "\" list");
    if (!j[member].is_array())
      throw std::runtime_error(std::string("\"") + member + "\" is not a list");
  }
  // Entries past the shorter list are ignored, whatever they hold.
  const auto& keys = j["keys"];
  const auto& values = j["values"];
  const size_t pairs = std::min(keys.size(), values.size());
  SaveData data;
  for (size_t i = 0; i < pairs; ++i) {
    const auto& key = keys[i];
    const auto& value = values[i];
    if (!key.is_string())
      throw std::runtime_error("\"keys\" holds " + key.dump() + " at position " +
                               std::to_string(i) + ", not a text");
    // Unsigned numbers above the signed range would read as negative through get<int64_t>.
    bool fits = value.is_number_unsigned()
                    ? value.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}
                : value.is_number_integer()
                    ? value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                          value.get<int64_t>() <= std::numeric_limits<int32_t>::max()
                    : false;
    // 3000000000 is parsed as unsigned and fails the first limit, -5 takes the signed branch, and
    // 1.0 is a floating-point number, so it is refused although it is whole.
    if (!fits)
      throw std::runtime_error("\"values\" holds " + value.dump() + " at position " +
                               std::to_string(i) + ", not a whole number of 32 bits");
    const std::string& id = key.get_ref<const std::string&>();
    // Tested before Set, which would otherwise quietly replace the earlier value.
    if (data.saves.Contains(id))
      throw std::runtime_error("the identifier \"" + id + "\" is given twice in \"keys\"");
    data.keys.push_back(id);
    data.values.push_back(static_cast<int32_t>(value.get<int64_t>()));
    data.saves.Set(id, data.values.back());
  }
  return data;
}

}  // namespace Stackyard::Save
