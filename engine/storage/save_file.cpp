/*
 * Reads whole files with checks on kind and size, and replaces them so that a failed write leaves
 * the old contents in place. A write goes to a temporary file beside the real target, is flushed,
 * and is then renamed over it. Failures are remembered per path until a later write of that path
 * succeeds or the list is cleared; each success also calls the hook, if one is set. The list and
 * the hook are shared by the whole process and have no lock, so they belong to one thread.
 */
#include "engine/storage/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

// Holds the latest reason for each path, keyed by the path as the caller spelled it, not by the
// link's target.
std::map<std::string, std::string>& FailedWriteList() {
  static std::map<std::string, std::string> failed;
  return failed;
}

std::function<void(const std::filesystem::path&)>& WrittenHook() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

std::string ErrnoText(int error) {
  return std::strerror(error);
}

// The file a write replaces: a symbolic link is followed (so it stays a link), a dangling one
// to where it points.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  // The limit on hops ends a loop of links that point at each other.
  for (int hops = 0; hops < 16; ++hops) {
    std::error_code ec;
    // symlink_status looks at the link itself; a path that does not exist is no link either, so it
    // is returned as the place to create the file.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) return at;
    std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) return at;
    // A relative link counts from the folder that holds it: /saves/a.json pointing to
    // ../real/a.json becomes /saves/../real/a.json.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return at;
}

// Flushes a folder's entries (a rename lives in the folder, not in the file).
void SyncFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which means the current folder. Failures are not
  // reported, because the rename has already taken place.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// On false, `problem` holds the reason, and `text` may hold part of the file if reading had begun.
// `missing` tells an absent file from one that exists but cannot be used.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text, std::string& problem,
                   bool& missing, size_t maxBytes) {
  missing = false;
  // Not blocking: a named pipe in the file's place would otherwise wait for a writer for ever.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    missing = errno == ENOENT;
    problem = "it cannot be opened: " + ErrnoText(errno);
    return false;
  }
  struct stat info {};
  // Asks about the open descriptor, not the path, so the checks below hold for the very file that
  // is read even if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    problem = "it cannot be read: " + ErrnoText(errno);
    ::close(fd);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    // JsonFileStore's constructor compares this exact text to leave a folder where it is. With
    // other wording it would go on to KeepAside and rename the folder.
    problem = "it is a folder, not a file";
    ::close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = std::string("it is ") +
              (S_ISFIFO(info.st_mode)   ? "a named pipe"
               : S_ISSOCK(info.st_mode) ? "a socket"
                                        : "a device") +
              ", not a regular file (only regular files are read)";
    ::close(fd);
    return false;
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    problem = "it is " + std::to_string(info.st_size) + " bytes, more than a store may hold (" +
              std::to_string(maxBytes) + ")";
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
    // Checked again because the file can grow after its size was taken. At most one buffer (64
    // KiB) is held beyond the limit; exactly maxBytes is accepted.
    if (text.size() > maxBytes) {
      problem = "it holds more than a store may hold (" + std::to_string(maxBytes) + " bytes)";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::string text, problem;
  bool missing = false;
  if (!ReadWholeFile(path, text, problem, missing)) return std::nullopt;
  return text;
}

std::filesystem::path TemporaryFileOf(const std::filesystem::path& path) {
  // Placed beside the link's target, not beside the link: rename cannot cross file systems.
  // JsonFileStore uses the same name to find what a killed run left.
  std::filesystem::path temp = WriteTarget(path);
  temp += ".writing";
  return temp;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path target = WriteTarget(path);
  auto fail = [&](const std::string& reason) {
    ReportFailedWrite(path, reason);
    return false;
  };
  std::error_code ec;
  // An error here is not examined: if the folder is still absent, the open below fails and is
  // reported.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::filesystem::path temp = TemporaryFileOf(target);
  // O_TRUNC empties a temporary file left by an earlier run, so none of its old bytes can follow
  // the new text.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create " + temp.filename().string() + ": " + ErrnoText(errno));
  std::string reason;
  // write may take only part of the text: if 60000 of 100000 bytes are accepted, the next round
  // offers the remaining 40000. A return of 0 sets no errno, so it is reported as a full disk.
  for (size_t done = 0; done < text.size() && reason.empty();) {
    ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0)
      reason =
          "writing " + temp.filename().string() + " failed: " + ErrnoText(put < 0 ? errno : ENOSPC);
    else
      done += static_cast<size_t>(put);
  }
  // On the disk before the rename, so a power cut after it cannot leave an empty file either.
  if (reason.empty() && ::fsync(fd) != 0)
    reason = "flushing " + temp.filename().string() + " failed: " + ErrnoText(errno);
  // Closes whatever happened before, but keeps the first reason when there already is one.
  if (::close(fd) != 0 && reason.empty())
    reason = "closing " + temp.filename().string() + " failed: " + ErrnoText(errno);
  if (!reason.empty()) {
    std::filesystem::remove(temp, ec);
    return fail(reason);
  }
  std::error_code renameError;
  // The old file is untouched up to this point; the rename swaps it in one step, so a reader finds
  // either the old text or the new, never a mixture.
  std::filesystem::rename(temp, target, renameError);
  if (renameError) {
    std::filesystem::remove(temp, ec);
    return fail("cannot replace the file: " + renameError.message());
  }
  SyncFolder(target.parent_path());
  // Uses the same key as ReportFailedWrite, so a retry under the same spelling clears the failure.
  FailedWriteList().erase(path.string());
  if (WrittenHook()) WrittenHook()(path);
  return true;
}

int RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  int removed = 0;
  // With error codes instead of exceptions, a folder that cannot be opened gives 0. Subfolders are
  // not entered.
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // Kept apart from `ec`, so one file that cannot be removed does not end the loop.
    std::error_code fileError;
    if (it->path().filename().string().ends_with(".writing") && it->is_regular_file(fileError) &&
        std::filesystem::remove(it->path(), fileError))
      ++removed;
  }
  return removed;
}

std::filesystem::path FreeAsideName(const std::filesystem::path& path) {
  std::filesystem::path aside = path;
  aside += ".unreadable";
  std::error_code ec;
  // A dangling link also counts as a taken name. With "a.json.unreadable" present,
  // "a.json.unreadable-2" is tried next.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)) && n < 10000;
       ++n) {
    aside = path;
    aside += ".unreadable-" + std::to_string(n);
  }
  return aside;
}

std::filesystem::path KeepAside(const std::filesystem::path& path, const std::string& problem,
                                const std::string& consequence) {
  std::error_code ec;
  std::filesystem::path aside = FreeAsideName(path);
  std::filesystem::rename(path, aside, ec);
  Log::Error(path.string() + ": " + problem + "; " + consequence +
             (ec ? " (moving it aside failed: " + ec.message() + ")"
                 : "; the old file was kept as " + aside.filename().string()));
  // Empty when the move failed, which JsonFileStore takes as nothing kept, so KeepCopyAside may
  // still try a copy.
  return ec ? std::filesystem::path() : aside;
}

std::vector<std::pair<std::string, std::string>> FailedWrites() {
  return {FailedWriteList().begin(), FailedWriteList().end()};
}

void ClearFailedWrites() {
  FailedWriteList().clear();
}

// The logged text promises an unchanged file, so call this only while the old one is still in
// place. A newer reason replaces the earlier one for the same path.
void ReportFailedWrite(const std::filesystem::path& path, const std::string& reason) {
  Log::Error(path.string() + ": cannot write (" + reason + "); the previous file is unchanged");
  FailedWriteList()[path.string()] = reason;
}

// Replaces the previous hook; an empty function turns the call off.
void SetWrittenHook(std::function<void(const std::filesystem::path&)> hook) {
  WrittenHook() = std::move(hook);
}

}  // namespace engine
