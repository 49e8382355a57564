// The file helpers the fuzz targets share (fuzz_targets.h).
#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/fuzz/fuzz_targets.h"

namespace fs = std::filesystem;

namespace fuzz {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A missing directory gives an empty list, and an empty suffix matches every regular file.
std::vector<fs::path> FilesUnder(const fs::path& dir, const std::string& suffix) {
  std::vector<fs::path> out;
  if (!fs::exists(dir)) return out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().string().ends_with(suffix)) out.push_back(e.path());
  // Directory iteration order is unspecified; sorting lets the same seed number pick the same
  // files on each run.
  std::sort(out.begin(), out.end());
  return out;
}

// The whole tree is copied, since a scene may load any of it; `only` just limits which .json files
// are listed, by relative path prefix, so "kit_demo/" lists kit_demo/a.json but not scenes/a.json.
ContentFolder CopyContent(const fs::path& from, const fs::path& to,
                          const std::vector<std::string>& only) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
  ContentFolder c{to, {}};
  for (auto& f : FilesUnder(to, ".json")) {
    fs::path relative = fs::relative(f, to);
    const std::string name = relative.generic_string();
    bool wanted = only.empty() || std::any_of(only.begin(), only.end(), [&](const std::string& o) {
                    return name.starts_with(o);
                  });
    if (wanted) c.files.push_back(relative);
  }
  return c;
}

// The original text is read in the initializer list, before the body overwrites the file.
SwappedFile::SwappedFile(const fs::path& file, const std::string& input)
    : file_(file), original_(ReadFile(file)) {
  WriteFile(file_, input);
}

// Runs during exception unwinding too, so a failed input does not stay in the folder for the next
// one.
SwappedFile::~SwappedFile() {
  WriteFile(file_, original_);
}

engine::WorldSettings WorldOn(const ContentFolder& folder) {
  engine::WorldSettings settings;
  // A fixed step and seed keep a run repeatable from its input.
  settings.fixedFrameTime = 1.0f / 60.0f;
  settings.contentRoot = folder.root;
  settings.seedRandom = true;
  settings.seed = 1;
  return settings;
}

void CheckNamed(const std::string& error) {
  if (error.find(".json") == std::string::npos) throw Failure{"unnamed file: " + error};
}

}  // namespace fuzz
