#include "engine/storage/json_file_store.h"

#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/json_text.h"
#include "engine/storage/save_file.h"

namespace engine {
namespace {

// Walks a JSON text that parses, looking for a key given twice in one object: the parser keeps
// the last of them and drops the rest without a word. Stops at the first one found.
class DuplicateKeyFinder : public nlohmann::json_sax<nlohmann::json> {
 public:
  // `"key" twice in /where` (or `at its top`) for the first key found twice; empty when none.
  const std::string& found() const { return found_; }

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& key) override {
    Level& object = open_.back();
    if (!object.keys.insert(key).second) {
      found_ = nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
               " twice " + (open_.size() == 1 ? std::string("at its top") : "in " + Where());
      return false;
    }
    object.name = key;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  struct Level {
    bool object = false;
    std::set<std::string> keys;  // of an object
    std::string name;            // an object's current key
    size_t index = 0;            // an array's next element
  };
  bool Value() {
    if (!open_.empty() && !open_.back().object) ++open_.back().index;
    return true;
  }
  bool Open(bool object) {
    if (!open_.empty() && !open_.back().object)
      open_.back().name = std::to_string(open_.back().index);
    Value();
    open_.push_back({object, {}, {}, 0});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }
  // Where the innermost open object is, as a path of keys and indices: "/SaveData100".
  std::string Where() const {
    std::string path;
    for (size_t i = 0; i + 1 < open_.size(); ++i) path += "/" + open_[i].name;
    return path;
  }

  std::vector<Level> open_;
  std::string found_;
};

// Parses a store file's text: an object of entries within the bounds, each key once in its
// object, or a reason.
std::optional<nlohmann::json> ParseEntries(const std::string& text, std::string& problem) {
  try {
    nlohmann::json parsed = ParseJsonText(text, JsonFileStore::MAX_DEPTH);
    if (!parsed.is_object()) {
      problem = "it holds " + std::string(parsed.type_name()) + " instead of an object of entries";
      return std::nullopt;
    }
    DuplicateKeyFinder duplicates;
    nlohmann::json::sax_parse(text.begin(), text.end(), &duplicates);
    if (duplicates.found().empty()) return parsed;
    problem =
        "it holds the key " + duplicates.found() + ", and which of them is meant cannot be told";
  } catch (const JsonTextError& e) {
    std::string reason = e.what();
    problem = reason.starts_with("not valid JSON")
                  ? "it is not valid JSON (" + reason.substr(16) + ")"
                  : "it cannot be used: " + reason;
  }
  return std::nullopt;
}

}  // namespace

JsonFileStore::JsonFileStore(const std::filesystem::path& path)
    : path_(path.is_absolute() ? path
                               : std::filesystem::path(Application::PersistentDataPath()) / path),
      data_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
  std::error_code ec;
  // A run killed while writing leaves its temporary file; the file itself is still the last
  // complete write.
  std::filesystem::path temp = TemporaryFileOf(path_);
  // symlink_status does not follow links, so only a real file under the temporary name is removed.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(temp, ec)))
    std::filesystem::remove(temp, ec);

  std::string text, problem;
  bool missing = false;
  if (!ReadWholeFile(path_, text, problem, missing, MAX_FILE_BYTES)) {
    if (missing) return;  // first run
    // Must match the text ReadWholeFile() gives for a folder, word for word; otherwise the folder
    // would be renamed by KeepAside() below.
    if (problem == "it is a folder, not a file") {
      // Not the player's file: left where it is; writes will fail and say so.
      Log::Error(path_.string() + ": " + problem +
                 "; starting from an empty store, and saves cannot be written there");
      return;
    }
  } else if (auto parsed = ParseEntries(text, problem)) {
    *data_ = std::move(*parsed);
    return;
  }
  // Reached when the read failed or the text did not parse. If the move fails this stays empty,
  // and KeepCopyAside() can still try later.
  keptAside_ = KeepAside(path_, problem, "starting from an empty store");
}

// Defined here because the header only forward-declares the JSON type, which unique_ptr needs
// complete to delete. Nothing is written: changes since the last WriteToFile() are lost.
JsonFileStore::~JsonFileStore() = default;

bool JsonFileStore::Has(const std::string& key) const {
  return data_->contains(key);
}

void JsonFileStore::Remove(const std::string& key) {
  data_->erase(key);
}

// The pointer leads into the store itself, so it must not be used after Remove() of that key.
const nlohmann::json* JsonFileStore::Find(const std::string& key) const {
  auto it = data_->find(key);
  return it == data_->end() ? nullptr : &*it;
}

void JsonFileStore::Put(const std::string& key, nlohmann::json entry) {
  (*data_)[key] = std::move(entry);
}

bool JsonFileStore::KeepCopyAside(const std::string& reason) {
  if (!keptAside_.empty()) return true;  // already kept: the file is the same one
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return false;
  std::filesystem::path aside = FreeAsideName(path_);
  // A copy, not a move, so the store's file stays in place. copy_file refuses to overwrite by
  // default, which protects an earlier kept copy.
  std::filesystem::copy_file(path_, aside, ec);
  if (ec) {
    Log::Error(path_.string() + ": " + reason +
               "; keeping a copy of the file failed: " + ec.message());
    return false;
  }
  keptAside_ = aside;
  Log::Warning(path_.string() + ": " + reason + "; the file as it was is kept as " +
               aside.filename().string());
  return true;
}

std::optional<nlohmann::json> JsonFileStore::ReadEntries(const std::filesystem::path& path,
                                                         std::string* problem) {
  std::string text, why;
  bool missing = false;
  std::optional<nlohmann::json> entries;
  // Same size and depth limits as opening a store; `why` is filled by whichever step failed.
  if (ReadWholeFile(path, text, why, missing, MAX_FILE_BYTES)) entries = ParseEntries(text, why);
  if (!entries && problem) *problem = missing ? "there is no such file" : why;
  return entries;
}

bool JsonFileStore::WriteToFile() const {
  std::string text;
  try {
    // The whole text is built before the disk is touched, so an entry that cannot be written
    // leaves the old file alone.
    text = data_->dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    // Text that is not UTF-8, for one.
    ReportFailedWrite(path_, std::string("an entry cannot be written as JSON: ") + e.what());
    return false;
  }
  return WriteFileAtomically(path_, text);
}

int JsonFileStore::RemoveLeftovers(const std::filesystem::path& folder) {
  return RemoveLeftoverTemporaryFiles(folder);
}

std::vector<std::pair<std::string, std::string>> JsonFileStore::FailedWrites() {
  // The engine:: prefix is needed: without it the method would call itself.
  return engine::FailedWrites();
}

void JsonFileStore::ClearFailedWrites() {
  engine::ClearFailedWrites();
}

void JsonFileStore::SetWrittenHook(std::function<void(const std::filesystem::path&)> hook) {
  engine::SetWrittenHook(std::move(hook));
}

}  // namespace engine
