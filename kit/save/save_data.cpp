#include "kit/save/save_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"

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
  try {
    return j.dump();
  } catch (const nlohmann::json::exception& e) {
    throw SaveFileError(std::string("an identifier cannot be written as JSON (") + e.what() + ")");
  }
}

namespace {

// A short, printable form of a text read from the file, for messages.
std::string Quoted(const std::string& text) {
  constexpr size_t SHOWN = 40;
  std::string shown = text.size() > SHOWN ? text.substr(0, SHOWN) : text;
  std::string quoted =
      nlohmann::json(shown).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > SHOWN) quoted.insert(quoted.size() - 1, "…");
  return quoted;
}

// "1 value", "3 values".
std::string Count(size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// At most this many problems of one kind are listed one by one; the rest are counted.
constexpr size_t LISTED_PROBLEMS = 8;

// One element of "keys" or "values" as the reader met it: usable, or what it was instead.
struct Element {
  bool usable = false;
  int32_t number = 0;
  std::string text;  // the key when usable; otherwise how the element reads in a message
};

// The file read as SAX events, without building a document: the top object's members, the
// elements of the two lists, and every value that is not of the file's shape only counted
// through (its nesting, for where it ends). The reader never recurses.
class Reader {
 public:
  using Json = nlohmann::json;
  explicit Reader(std::vector<std::string>& problems) : problems_(problems) {}

  std::vector<Element> keys, values;
  bool sawKeys = false, sawValues = false;
  size_t otherMembers = 0;  // members other than the two

  bool null() { return Scalar("null"); }
  bool boolean(bool value) { return Scalar(value ? "true" : "false"); }
  bool number_integer(Json::number_integer_t value) {
    return Number(static_cast<double>(value), std::to_string(value),
                  value >= std::numeric_limits<int32_t>::min() &&
                      value <= std::numeric_limits<int32_t>::max());
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    return Number(static_cast<double>(value), std::to_string(value),
                  value <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
  }
  bool number_float(Json::number_float_t value, const std::string& text) {
    // A whole number written with a fraction or an exponent (5.0, 1e3) is still that number.
    bool whole = std::trunc(value) == value && value >= std::numeric_limits<int32_t>::min() &&
                 value <= std::numeric_limits<int32_t>::max();
    return Number(value, text, whole);
  }
  bool string(std::string& value) {
    if (depth_ != 2 || list_ == nullptr) return Scalar("a text");
    Element e;
    if (list_ == &keys) {
      e.usable = true;
      e.text = std::move(value);
    } else {
      e.text = "the text " + Quoted(value);
    }
    list_->push_back(std::move(e));
    return true;
  }
  bool binary(Json::binary_t&) { return Scalar("binary data"); }
  bool start_object(size_t) { return Open("an object"); }
  bool start_array(size_t) { return Open("a list"); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& name) {
    if (depth_ != 1) return true;
    member_ = name;
    list_ = nullptr;
    if (name == "keys" || name == "values") {
      bool& seen = name == "keys" ? sawKeys : sawValues;
      if (seen) throw SaveFileError("\"" + name + "\" is given twice; the file has one of each");
      seen = true;
    } else if (++otherMembers <= LISTED_PROBLEMS) {
      problems_.push_back(Quoted(name) + " is not a member of the file; it is dropped");
    }
    return true;
  }
  bool parse_error(size_t position, const std::string& token, const Json::exception& e) {
    errorAt_ = position >= token.size() ? position - token.size() : 0;
    rangeError_ = e.id == 406;
    reason_ = e.what();
    if (size_t at = reason_.find("] "); at != std::string::npos) reason_ = reason_.substr(at + 2);
    return false;
  }

  // Why the text is no JSON, with its place.
  std::string ParseProblem(std::string_view text) const {
    if (rangeError_)
      return engine::JsonPlace(text, errorAt_) + ": a number is beyond the range of a double (" +
             reason_ + ")";
    // The library's own text begins "parse error at line L, column C: ": the place goes first.
    const std::string lead = "parse error at ";
    if (size_t colon = reason_.find(": "); reason_.starts_with(lead) && colon != std::string::npos)
      return reason_.substr(lead.size(), colon - lead.size()) + ": it is not valid JSON (" +
             reason_.substr(colon + 2) + ")";
    return "it is not valid JSON (" + reason_ + ")";
  }

 private:
  bool Number(double value, const std::string& text, bool fits) {
    if (depth_ != 2 || list_ == nullptr) return Scalar("a number");
    Element e;
    if (list_ == &values && fits) {
      e.usable = true;
      e.number = static_cast<int32_t>(value);
    } else {
      e.text = text.size() > 40 ? text.substr(0, 40) + "…" : text;
    }
    list_->push_back(std::move(e));
    return true;
  }
  // A value other than a text or number: wrong where it stands, whatever it is.
  bool Scalar(const char* what) {
    if (depth_ == 0) throw SaveFileError(std::string("it holds ") + what + " instead of an object");
    if (depth_ == 1) return ListExpected(what);
    if (depth_ == 2 && list_) list_->push_back({false, 0, what});
    return true;
  }
  bool Open(const char* what) {
    if (depth_ == 0 && std::string_view(what) != "an object")
      throw SaveFileError(std::string("it holds ") + what + " instead of an object");
    if (depth_ == 1) {
      if (member_ == "keys" || member_ == "values") {
        if (std::string_view(what) != "a list") ListExpected(what);
        list_ = member_ == "keys" ? &keys : &values;
      }
    } else if (depth_ == 2 && list_) {
      list_->push_back({false, 0, what});
    }
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    if (depth_ == 1) list_ = nullptr;
    return true;
  }
  bool ListExpected(const char* what) {
    if (member_ == "keys" || member_ == "values")
      throw SaveFileError("\"" + member_ + "\" is " + what + ", not a list");
    return true;
  }

  std::vector<std::string>& problems_;
  int depth_ = 0;
  std::string member_;
  std::vector<Element>* list_ = nullptr;  // the list whose elements arrive now, if any
  size_t errorAt_ = 0;
  bool rangeError_ = false;
  std::string reason_;
};

}  // namespace

SaveData SaveData::FromJson(const std::string& text, std::vector<std::string>& problems) {
  if (text.size() > MAX_FILE_BYTES)
    throw SaveFileError("it is " + std::to_string(text.size()) +
                        " bytes, more than a save may hold (" + std::to_string(MAX_FILE_BYTES) +
                        ")");
  if (size_t at = engine::JsonTooDeepAt(text, MAX_DEPTH); at != std::string::npos)
    throw SaveFileError(engine::JsonPlace(text, at) + ": lists and objects are nested more than " +
                        std::to_string(MAX_DEPTH) + " deep");
  std::vector<std::string> found;
  Reader reader(found);
  if (!nlohmann::json::sax_parse(text, &reader)) throw SaveFileError(reader.ParseProblem(text));
  for (const char* member : {"keys", "values"})
    if (!(std::string_view(member) == "keys" ? reader.sawKeys : reader.sawValues))
      throw SaveFileError(std::string("it has no \"") + member + "\" list");
  // Lists of different lengths pair up to the shorter one; the longer one's rest is dropped.
  const size_t pairs = std::min(reader.keys.size(), reader.values.size());
  if (reader.keys.size() != reader.values.size())
    found.push_back("\"keys\" holds " + Count(reader.keys.size(), "identifier") +
                    " and \"values\" " + Count(reader.values.size(), "value") + "; " +
                    (pairs == 0   ? std::string("no pair is read")
                     : pairs == 1 ? std::string("the first pair is read")
                                  : "the first " + std::to_string(pairs) + " pairs are read") +
                    " and the rest is dropped");

  SaveData data;
  data.saves.Reserve(pairs);
  data.keys.reserve(pairs);
  data.values.reserve(pairs);
  std::unordered_set<std::string> unusableAt;  // identifiers whose value cannot be used
  size_t unusedPairs = 0;
  auto problem = [&](std::string line) {
    if (++unusedPairs <= LISTED_PROBLEMS) found.push_back(std::move(line));
  };
  for (size_t i = 0; i < pairs; ++i) {
    const Element& key = reader.keys[i];
    const Element& value = reader.values[i];
    const std::string at = "[" + std::to_string(i) + "]";
    if (!key.usable) {
      problem("keys" + at + " is " + key.text + ", not a text; the pair is dropped");
      continue;
    }
    if (data.saves.Contains(key.text) || unusableAt.contains(key.text)) {
      size_t first = 0;
      while (reader.keys[first].text != key.text || !reader.keys[first].usable) ++first;
      throw SaveFileError("keys" + at + ": the identifier " + Quoted(key.text) +
                          " is given twice (also keys[" + std::to_string(first) + "])");
    }
    if (!value.usable) {
      problem("values" + at + " (" + Quoted(key.text) + ") is " + value.text +
              ", not a whole number of 32 bits; that variable starts from its initial value");
      unusableAt.insert(key.text);
      data.unusable.push_back(key.text);
      continue;
    }
    data.saves.Set(key.text, value.number);
    data.keys.push_back(key.text);
    data.values.push_back(value.number);
  }
  if (reader.otherMembers > LISTED_PROBLEMS)
    found.push_back("and " + std::to_string(reader.otherMembers - LISTED_PROBLEMS) +
                    " more members that are dropped");
  if (unusedPairs > LISTED_PROBLEMS)
    found.push_back("and " + std::to_string(unusedPairs - LISTED_PROBLEMS) +
                    " more pairs that cannot be used");
  for (auto& line : found) problems.push_back(std::move(line));
  return data;
}

}  // namespace Stackyard::Save
