#include "engine/storage/json_file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/json_text.h"

namespace engine {
namespace {

std::map<std::string, std::string>& FailedWriteList() {
  static std::map<std::string, std::string> failed;
  return failed;
}

std::function<void(const std::filesystem::path&)>& WrittenHook() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

std::string ErrnoText(int error) { return std::strerror(error); }

std::filesystem::path TempOf(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  temp += ".writing";
  return temp;
}

// The file a write replaces: a symbolic link is followed (so it stays a link), a dangling one
// to where it points.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  for (int hops = 0; hops < 16; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) return at;
    std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) return at;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return at;
}

// Reads a whole file; false with an honest reason ("it is a folder", the system's error).
bool ReadWholeFile(const std::filesystem::path& path, std::string& text, std::string& problem, bool& missing) {
  missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    problem = "it cannot be opened: " + ErrnoText(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    problem = "it cannot be read: " + ErrnoText(errno);
    ::close(fd);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    problem = "it is a folder, not a file";
    ::close(fd);
    return false;
  }
  if (static_cast<unsigned long long>(info.st_size) > JsonFileStore::MAX_FILE_BYTES) {
    problem = "it is " + std::to_string(info.st_size) + " bytes, more than a store may hold (" +
              std::to_string(JsonFileStore::MAX_FILE_BYTES) + ")";
    ::close(fd);
    return false;
  }
  text.clear();
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      problem = "it cannot be read: " + ErrnoText(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
    if (text.size() > JsonFileStore::MAX_FILE_BYTES) {
      problem = "it holds more than a store may hold (" + std::to_string(JsonFileStore::MAX_FILE_BYTES) + " bytes)";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

// Parses a store file's text: an object of entries within the bounds, or a reason.
std::optional<nlohmann::json> ParseEntries(const std::string& text, std::string& problem) {
  try {
    nlohmann::json parsed = ParseJsonText(text, JsonFileStore::MAX_DEPTH);
    if (parsed.is_object()) return parsed;
    problem = "it holds " + std::string(parsed.type_name()) + " instead of an object of entries";
  } catch (const JsonTextError& e) {
    std::string reason = e.what();
    problem = reason.starts_with("not valid JSON") ? "it is not valid JSON (" + reason.substr(16) + ")" : "it cannot be used: " + reason;
  }
  return std::nullopt;
}

// The first name of "<file>.unreadable", "<file>.unreadable-2", … that is not taken.
std::filesystem::path FreeAsideName(const std::filesystem::path& file) {
  std::filesystem::path aside = file;
  aside += ".unreadable";
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)) && n < 10000; ++n) {
    aside = file;
    aside += ".unreadable-" + std::to_string(n);
  }
  return aside;
}

// Flushes a folder's entries (a rename lives in the folder, not in the file).
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

JsonFileStore::JsonFileStore(const std::filesystem::path& path)
    : path_(path.is_absolute() ? path : std::filesystem::path(Application::PersistentDataPath()) / path) {
  std::error_code ec;
  // A run killed while writing leaves its temporary file; the file itself is still the last
  // complete write.
  std::filesystem::path temp = TempOf(WriteTarget(path_));
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(temp, ec))) std::filesystem::remove(temp, ec);

  std::string text, problem;
  bool missing = false;
  if (!ReadWholeFile(path_, text, problem, missing)) {
    if (missing) return;  // first run
    if (problem == "it is a folder, not a file") {
      // Not the player's file: left where it is; writes will fail and say so.
      Log::Error(path_.string() + ": " + problem + "; starting from an empty store, and saves cannot be written there");
      return;
    }
  } else if (auto parsed = ParseEntries(text, problem)) {
    data_ = std::move(*parsed);
    return;
  }
  std::filesystem::path aside = FreeAsideName(path_);
  std::filesystem::rename(path_, aside, ec);
  if (!ec) keptAside_ = aside;
  Log::Error(path_.string() + ": " + problem + "; starting from an empty store" +
             (ec ? " (moving it aside failed: " + ec.message() + ")"
                 : "; the old file was kept as " + aside.filename().string()));
}

bool JsonFileStore::KeepCopyAside(const std::string& reason) {
  if (!keptAside_.empty()) return true;  // already kept: the file is the same one
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return false;
  std::filesystem::path aside = FreeAsideName(path_);
  std::filesystem::copy_file(path_, aside, ec);
  if (ec) {
    Log::Error(path_.string() + ": " + reason + "; keeping a copy of the file failed: " + ec.message());
    return false;
  }
  keptAside_ = aside;
  Log::Warning(path_.string() + ": " + reason + "; the file as it was is kept as " + aside.filename().string());
  return true;
}

std::optional<nlohmann::json> JsonFileStore::ReadEntries(const std::filesystem::path& path, std::string* problem) {
  std::string text, why;
  bool missing = false;
  std::optional<nlohmann::json> entries;
  if (ReadWholeFile(path, text, why, missing)) entries = ParseEntries(text, why);
  if (!entries && problem) *problem = missing ? "there is no such file" : why;
  return entries;
}

bool JsonFileStore::WriteToFile() const {
  const std::filesystem::path target = WriteTarget(path_);
  auto fail = [&](const std::string& reason) {
    Log::Error(path_.string() + ": cannot write (" + reason + "); the previous file is unchanged");
    FailedWriteList()[path_.string()] = reason;
    return false;
  };
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  std::string text;
  try {
    text = data_.dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("an entry cannot be written as JSON: ") + e.what());
  }
  const std::filesystem::path temp = TempOf(target);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create " + temp.filename().string() + ": " + ErrnoText(errno));
  std::string reason;
  for (size_t done = 0; done < text.size() && reason.empty();) {
    ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) reason = "writing " + temp.filename().string() + " failed: " + ErrnoText(put < 0 ? errno : ENOSPC);
    else done += static_cast<size_t>(put);
  }
  if (reason.empty() && ::fsync(fd) != 0) reason = "flushing " + temp.filename().string() + " failed: " + ErrnoText(errno);
  if (::close(fd) != 0 && reason.empty()) reason = "closing " + temp.filename().string() + " failed: " + ErrnoText(errno);
  if (!reason.empty()) {
    std::filesystem::remove(temp, ec);
    return fail(reason);
  }
  std::error_code renameError;
  std::filesystem::rename(temp, target, renameError);
  if (renameError) {
    std::filesystem::remove(temp, ec);
    return fail("cannot replace the file: " + renameError.message());
  }
  SyncFolder(target.parent_path());
  FailedWriteList().erase(path_.string());
  if (WrittenHook()) WrittenHook()(path_);
  return true;
}

int JsonFileStore::RemoveLeftovers(const std::filesystem::path& folder) {
  std::error_code ec;
  int removed = 0;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::error_code fileError;
    if (it->path().filename().string().ends_with(".writing") && it->is_regular_file(fileError) &&
        std::filesystem::remove(it->path(), fileError))
      ++removed;
  }
  return removed;
}

std::vector<std::pair<std::string, std::string>> JsonFileStore::FailedWrites() {
  return {FailedWriteList().begin(), FailedWriteList().end()};
}

void JsonFileStore::ClearFailedWrites() { FailedWriteList().clear(); }

void JsonFileStore::SetWrittenHook(std::function<void(const std::filesystem::path&)> hook) {
  WrittenHook() = std::move(hook);
}

}  // namespace engine
