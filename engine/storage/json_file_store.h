#pragma once
// A key-value store persisted in one JSON file: {"key": value, …}.
//
// Reads and writes go to memory; WriteToFile() puts everything on disk at once. The write is
// atomic (a temporary file beside it, flushed, then renamed over the old one), so a crash or a
// full disk never leaves a half-written file: the previous file stays as it was.
//
// A file that cannot be read as a JSON object is reported, moved aside to "<name>.unreadable"
// (so nothing the player had is destroyed by the next write) and the store starts empty.
// Values are converted with nlohmann-json's to_json / from_json; a stored value of the wrong
// shape is reported and the default is used.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

class JsonFileStore {
 public:
  // A store over `path`. A relative path is taken inside the application's persistent data
  // folder (Application::PersistentDataPath()). The file's entries are read now, if it exists.
  explicit JsonFileStore(const std::filesystem::path& path);

  const std::filesystem::path& path() const { return path_; }
  bool Has(const std::string& key) const { return data_.contains(key); }
  void Remove(const std::string& key) { data_.erase(key); }

  // The value under `key`, or `fallback` when there is none or it has the wrong shape.
  template <class T>
  T Get(const std::string& key, T fallback) const {
    auto it = data_.find(key);
    if (it == data_.end()) return fallback;
    try {
      return it->template get<T>();
    } catch (const nlohmann::json::exception& e) {
      Log::Warning(path_.filename().string() + ": the entry \"" + key +
                   "\" cannot be read (" + e.what() + "); using the default");
      return fallback;
    }
  }

  // Puts `value` under `key`, in memory.
  template <class T>
  void Set(const std::string& key, const T& value) {
    data_[key] = value;
  }

  // Writes every entry to the file. Returns false (and logs why) when the file could not be
  // written; the file on disk is then the one from the last successful write.
  bool WriteToFile() const;

 private:
  std::filesystem::path path_;
  nlohmann::json data_ = nlohmann::json::object();
};

}  // namespace engine
