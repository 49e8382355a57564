#pragma once
// Save files that never lose what the player had: the file operations every save in the program
// goes through (the game's key-value store, the kit's variable file).
//
// WriteFileAtomically puts the new content into a temporary file beside the target
// ("<name>.writing"), flushes it to the disk (fsync), renames it over the target and flushes the
// folder, so a crash, a kill or a full disk at any moment leaves either the old file or the new
// one, never a mix or an empty file. A target that is a symbolic link stays one: the file it
// points to is replaced. Failures are logged with the file's path and the system's reason, are
// remembered until the next good write of that file (FailedWrites), and return false; the old
// file then stays.
//
// KeepAside moves a file that cannot be read out of the way ("<name>.unreadable", or
// "<name>.unreadable-2" and so on when that name is taken), so the next save does not
// overwrite what may still be rescued by hand. It logs one error line: the file, the problem,
// what happens instead and where the old file went.
//
// Main thread only, like every save.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The largest file a save may be; a longer one is unreadable rather than read into memory.
constexpr size_t MAX_SAVE_FILE_BYTES = 64u << 20;  // 64 MiB

// Reads a whole regular file of at most `maxBytes`, never waiting on what is not one (a named
// pipe, a device or a socket in the file's place is refused at once). False with an honest
// reason in `problem` ("it is a folder, not a file", "it is a named pipe, not a regular file …",
// "it cannot be opened: <system error>", …); `missing` tells a file that is not there (a first
// run) from one that cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text, std::string& problem,
                   bool& missing, size_t maxBytes = MAX_SAVE_FILE_BYTES);
// The same without the reasons: nullopt when the file cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the content of `path` with `text` atomically and durably; creates missing folders.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text);

// The temporary file a write of `path` goes through; a killed write leaves it behind.
std::filesystem::path TemporaryFileOf(const std::filesystem::path& path);
// Removes the temporary files killed writes left in `folder` ("*.writing"); returns how many.
int RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder);

// Moves an unreadable file aside and logs "<path>: <problem>; <consequence>; the old file was kept
// as <name>". Returns the new path (empty when moving failed, which is logged too).
std::filesystem::path KeepAside(const std::filesystem::path& path, const std::string& problem,
                                const std::string& consequence);
// The first of "<path>.unreadable", "<path>.unreadable-2", … that is not taken.
std::filesystem::path FreeAsideName(const std::filesystem::path& path);

// Writes that failed and have not succeeded since: (path, reason), for a run's exit status.
std::vector<std::pair<std::string, std::string>> FailedWrites();
void ClearFailedWrites();
// Logs a write of `path` that failed before it reached the disk and remembers it as failed.
void ReportFailedWrite(const std::filesystem::path& path, const std::string& reason);
// Called after every good write with the path written (tests use it to time kills).
void SetWrittenHook(std::function<void(const std::filesystem::path&)> hook);

}  // namespace engine
