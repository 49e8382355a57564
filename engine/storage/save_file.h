#pragma once
// Save files that never lose what the player had: the two file operations every save in the
// program goes through (the JSON key-value store, the kit's variable file).
//
// WriteFileAtomically puts the new content into a temporary file beside the target
// ("<name>.writing"), flushes it to the disk and renames it over the target. A crash, a kill or
// a full disk at any moment leaves either the old file or the new one, never a mix or an empty
// file. Failures are logged with the file's path and return false; the old file then stays.
//
// KeepAside moves a file that cannot be read out of the way ("<name>.unreadable", or
// "<name>.unreadable-2" and so on when that name is taken), so the next save does not
// overwrite what may still be rescued by hand. It logs one error line: the file, the problem,
// what happens instead and where the old file went.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the content of `path` with `text` atomically; creates missing folders.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text);

// Moves an unreadable file aside and logs "<path>: <problem>; <consequence>; the old file was kept
// as <name>". Returns the new path (empty when moving failed, which is logged too).
std::filesystem::path KeepAside(const std::filesystem::path& path, const std::string& problem,
                                const std::string& consequence);

}  // namespace engine
