#pragma once
// The content of the kit's save file "gamedata.json": one JSON object, written without spaces
// or line breaks, with exactly two members in this order:
//
//   {"keys":["6f1c…","a03e…"],"values":[150,3]}
//
// `keys` holds the saveables' identifiers, `values` their values at the same positions. The
// working form is `saves`, a map that keeps the order in which identifiers entered it; the two
// lists are filled from it just before writing and it is rebuilt from them just after reading
// (the save manager sets the order the file is written in).
//
// Reading is bounded like every save of the program: at most MAX_FILE_BYTES, lists and objects
// nested at most MAX_DEPTH deep, numbers within a double. It builds no document and walks
// nothing recursively, so a hostile file costs time and memory in proportion to its length and
// never the stack.

#include <cstdint>
#include <optional>
#include <stdexcept>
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
  void Reserve(size_t n) {
    entries_.reserve(n);
    index_.reserve(n);
  }
  const std::vector<std::pair<std::string, int32_t>>& entries() const { return entries_; }
  void Clear() {
    entries_.clear();
    index_.clear();
  }

 private:
  std::vector<std::pair<std::string, int32_t>> entries_;
  std::unordered_map<std::string, size_t> index_;
};

// A save file that cannot be used at all. what() names the place in the file (a line and
// column, or the member and position) and the problem, and reads after "gamedata.json: ".
class SaveFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SaveData {
  static constexpr size_t MAX_FILE_BYTES = 64u << 20;  // as the game's store: 64 MiB
  static constexpr int MAX_DEPTH = 64;                 // lists and objects inside each other

  std::vector<std::string> keys;
  std::vector<int32_t> values;
  OrderedSaves saves;  // not written itself
  // Identifiers whose saved value could not be used (wrong kind, not a whole number of 32
  // bits), in file order: not in `saves`, and their variables start from their initial value.
  std::vector<std::string> unusable;  // not written

  // Fills keys and values from saves (both cleared first) and gives the file's text. Throws
  // SaveFileError when an identifier is not valid UTF-8 and so cannot be written as JSON.
  std::string ToJson();
  // Reads a file's text. keys[i] pairs with values[i] for every i below the shorter of the two
  // lengths; the longer list's other entries are dropped (three keys and two values give the
  // first two keys only) and add one line to `problems` naming both lengths. Every pair that can
  // be used goes into `saves` (and the two lists), in file order; a pair that cannot (its value
  // is not a whole number of 32 bits, its key is not a text) is left out and a member other than
  // the two is dropped: each adds one line to `problems`, naming its place ("values[3]"). Throws
  // SaveFileError when the file cannot be used at all: not JSON or beyond the bounds (with its
  // line and column), not an object, a list missing, of another kind or given twice, an
  // identifier given twice among the pairs.
  static SaveData FromJson(const std::string& text, std::vector<std::string>& problems);
};

}  // namespace Stackyard::Save
