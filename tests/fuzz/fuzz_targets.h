#pragma once
// What the fuzz driver's targets share: the failure they throw, file helpers, and the targets
// that live in their own files (the kit's, in kit_targets.cpp).

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace fuzz {

// A check that an input broke; the driver reports it and keeps the input.
struct Failure {
  std::string what;
};

std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& text);
// The regular files under `dir` whose names end with `suffix`, sorted.
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& dir,
                                              const std::string& suffix);

// A copy of a content folder and the JSON files in it (relative paths) that a target mutates.
struct ContentFolder {
  std::filesystem::path root;
  std::vector<std::filesystem::path> files;
};
// Copies `from` to `to`; the files listed are the JSON files under `only` (all when empty).
ContentFolder CopyContent(const std::filesystem::path& from, const std::filesystem::path& to,
                          const std::vector<std::string>& only = {});

// A headless world on the folder's content, seeded, as the game's own runs make it.
engine::WorldSettings WorldOn(const ContentFolder& folder);
// A content error must say which file it is about: throws a Failure when `error` names none.
void CheckNamed(const std::string& error);

// Puts `input` in place of one file of a content folder for as long as it lives.
class SwappedFile {
 public:
  SwappedFile(const std::filesystem::path& file, const std::string& input);
  ~SwappedFile();
  SwappedFile(const SwappedFile&) = delete;
  SwappedFile& operator=(const SwappedFile&) = delete;

 private:
  std::filesystem::path file_;
  std::string original_;
};

// "kit-save": the kit's "gamedata.json" as `input`, opened by a save manager that lists three
// variables, which then quits: nothing may crash or throw, each variable must be restored as the
// file's reader says (its value, its initial value when the file or its pair cannot be used, 0
// when the file does not hold it), the file written at the quit must hold every usable entry of
// the input in its order with the variables' values, no temporary file may stay, and an input
// not used as it stands must have been kept aside, byte for byte.
void RunKitSave(const std::filesystem::path& dataDir, const std::string& input);

// "kit-content": one kit content file (`file`, relative to the folder) replaced by `input`, and
// the showcase started from that folder as the command line starts it, its bot playing the
// production chain through an excursion; a level-generation file also has every entrance's
// level built and removed directly. Every failure must be a content error that names a file.
void RunKitContent(const ContentFolder& folder, const std::filesystem::path& dataDir,
                   const std::filesystem::path& file, const std::string& input);
// Kit-content inputs refused with a content error, and those the bot played through an
// excursion (the others it could not play to that end).
long KitContentRefused();
long KitContentPlayedThrough();

}  // namespace fuzz
