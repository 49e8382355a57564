/*
 * Keeps a JSON object in memory and moves it to and from one file as a whole. Opening a store
 * clears a stale temporary file, then reads and parses the file, setting aside what cannot be
 * used. Changes stay in memory until WriteToFile() turns them into text and hands that to the
 * atomic writer in save_file. Failed writes and the written hook are shared by all stores, since
 * they live there too.
 */
#include "engine/storage/json_file_store.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/json_text.h"
#include "engine/storage/save_file.h"

namespace engine {
namespace {

// Parses a store file's text: an object of entries within the bounds, or a reason.
std::optional<nlohmann::json> ParseEntries(const std::string& text, std::string& problem) {
  try {
    nlohmann::json parsed = ParseJsonText(text, JsonFileStore::MAX_DEPTH);
    if (parsed.is_object()) return parsed;
    problem = "it holds " + std::string(parsed.type_name()) + " instead of an object of entries";
  } catch (const JsonTextError& e) {
    std::string reason = e.what();
    // The prefix is 14 characters long; substr(16) also drops the two that follow it, leaving just
    // the parser's detail.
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
