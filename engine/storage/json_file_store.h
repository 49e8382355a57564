#pragma once
// A key-value store persisted in one JSON file: {"key": value, …}.
//
// Reads and writes go to memory; WriteToFile() puts everything on disk at once. The write is
// atomic and durable: a temporary file beside it ("<name>.writing") is written, flushed to the
// disk (fsync), renamed over the old file, and the folder is flushed too, so a crash, a kill or
// a full disk never leaves a half-written file: the previous file stays as it was. A temporary
// file left behind by a killed run is removed when the store is next opened. A save that is a
// symbolic link stays one: the file it points to is the one replaced.
//
// A file that cannot be used is never lost: a file that cannot be read as a JSON object (bad
// JSON, a number too large for a double, nesting deeper than MAX_DEPTH, more than
// MAX_FILE_BYTES, a key given twice in one object, where which value was meant cannot be told)
// is reported, moved aside to "<name>.unreadable" and the store starts empty; a file that reads
// but whose entries the caller cannot fully use is copied aside the same way (KeepCopyAside). A
// second bad file never overwrites the first kept copy: later ones go to
// "<name>.unreadable-2", "-3", ….
// Values are converted with nlohmann-json's to_json / from_json; a stored value of the wrong
// shape is reported and the default is used. This header only names the JSON type: Get and Set
// compile in a source file that includes the library (engine/core/reflection_json.h).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/log.h"

namespace engine {

class JsonFileStore {
 public:
  // Bounds on what a store file may hold; a file beyond them is unreadable.
  static constexpr size_t MAX_FILE_BYTES = 64u << 20;  // 64 MiB
  static constexpr int MAX_DEPTH = 64;                 // arrays and objects inside each other

  // A store over `path`. A relative path is taken inside the application's persistent data
  // folder (Application::PersistentDataPath()). The file's entries are read now, if it exists.
  explicit JsonFileStore(const std::filesystem::path& path);
  ~JsonFileStore();

  const std::filesystem::path& path() const { return path_; }
  bool Has(const std::string& key) const;
  void Remove(const std::string& key);
  // The raw entry under `key`, or nullptr; for callers that read a record field by field.
  const nlohmann::json* Find(const std::string& key) const;
  // Puts `entry` under `key`, in memory.
  void Put(const std::string& key, nlohmann::json entry);

  // The value under `key`, or `fallback` when there is none or it has the wrong shape. (`Json`
  // is always nlohmann::json: as a parameter it leaves the body to the caller's source file.)
  template <class T, class Json = nlohmann::json>
  T Get(const std::string& key, T fallback) const {
    const Json* entry = Find(key);
    if (!entry) return fallback;
    try {
      return entry->template get<T>();
    } catch (const typename Json::exception& e) {
      Log::Warning(path_.filename().string() + ": the entry \"" + key + "\" cannot be read (" +
                   e.what() + "); using the default");
      return fallback;
    }
  }

  // Puts `value` under `key`, in memory.
  template <class T, class Json = nlohmann::json>
  void Set(const std::string& key, const T& value) {
    Put(key, Json(value));
  }

  // Writes every entry to the file. Returns false (and logs why) when the file could not be
  // written; the file on disk is then the one from the last successful write.
  bool WriteToFile() const;

  // Copies the file as it is on disk now to the next free "<name>.unreadable…" name, so that a
  // later write cannot destroy what the player had. `reason` goes into the log line. Once per
  // store: the file on disk is the one read at opening until the first write. False when there
  // was nothing to copy or the copy failed (logged).
  bool KeepCopyAside(const std::string& reason);
  // Where KeepCopyAside or an unreadable file put the old file; empty when nothing was kept.
  const std::filesystem::path& keptAside() const { return keptAside_; }

  // The entries of the file at `path` without opening a store: nothing is moved or removed.
  // None (and the reason in `problem`) when the file is missing or cannot be used.
  static std::optional<nlohmann::json> ReadEntries(const std::filesystem::path& path,
                                                   std::string* problem = nullptr);

  // Removes the temporary files ("*.writing") that runs killed while writing left in `folder`;
  // the files they were replacing are still their last complete writes. For the start of a run,
  // before any store writes. Returns how many were removed.
  static int RemoveLeftovers(const std::filesystem::path& folder);

  // Writes that failed and were not followed by a successful write of the same file, as
  // (file, reason), for the end of a run to report. Main thread only.
  static std::vector<std::pair<std::string, std::string>> FailedWrites();
  static void ClearFailedWrites();
  // Called after every successful write with the file written (the web build flushes the
  // browser's storage there). Main thread only.
  static void SetWrittenHook(std::function<void(const std::filesystem::path&)> hook);

 private:
  std::filesystem::path path_;
  std::unique_ptr<nlohmann::json> data_;  // the entries: an object, never null
  std::filesystem::path keptAside_;
};

}  // namespace engine
