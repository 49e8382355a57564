#pragma once
// The content of the kit's save file "gamedata.json": one JSON object, written without spaces
// or line breaks, with exactly two members in this order:
//
//   {"keys":["6f1c…","a03e…"],"values":[150,3]}
//
// `keys` holds the saveables' identifiers, `values` their values at the same positions. The
// working form is `saves`, a map that keeps the order in which identifiers entered it; the two
// lists are filled from it just before writing and it is rebuilt from them just after reading.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Stackyard::Save {

// Identifier → value, iterated in the order the identifiers were first put in.
class OrderedSaves {
 public:
  // Replaces the value of an identifier that is there, or adds it at the end.
  void Set(const std::string& key, int32_t value);
  std::optional<int32_t> Find(const std::string& key) const;
  bool Contains(const std::string& key) const { return index_.contains(key); }
  size_t size() const { return entries_.size(); }
  const std::vector<std::pair<std::string, int32_t>>& entries() const { return entries_; }
  void Clear() {
    entries_.clear();
    index_.clear();
  }

 private:
  std::vector<std::pair<std::string, int32_t>> entries_;
  std::unordered_map<std::string, size_t> index_;
};

struct SaveData {
  std::vector<std::string> keys;
  std::vector<int32_t> values;
  OrderedSaves saves;  // not written itself

  // Fills keys and values from saves (both cleared first) and gives the file's text.
  std::string ToJson();
  // Reads a file's text: keys[i] pairs with values[i] for every i below the shorter length;
  // other members of the object are ignored. Throws std::runtime_error saying what is wrong
  // (not JSON, not an object, a member missing or of the wrong kind, a value outside 32 bits,
  // an identifier given twice).
  static SaveData FromJson(const std::string& text);
};

}  // namespace Stackyard::Save
