#include "engine/storage/save_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__) || defined(__EMSCRIPTEN__)
#include <unistd.h>
#define ENGINE_HAVE_FSYNC 1
#endif

#include "engine/core/log.h"

namespace engine {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return buffer.str();
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path temp = path;
  temp += ".writing";
  FILE* f = std::fopen(temp.string().c_str(), "wb");
  if (!f) {
    Log::Error(path.string() + ": cannot write (cannot create " + temp.filename().string() +
               "); the previous file is unchanged");
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
#ifdef ENGINE_HAVE_FSYNC
  // On the disk before the rename, so a power cut after it cannot leave an empty file either.
  ok = ::fsync(fileno(f)) == 0 && ok;
#endif
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::filesystem::remove(temp, ec);
    Log::Error(path.string() + ": cannot write (the disk may be full); the previous file is unchanged");
    return false;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    Log::Error(path.string() + ": cannot replace the file: " + ec.message() + "; the previous file is unchanged");
    return false;
  }
  return true;
}

std::filesystem::path KeepAside(const std::filesystem::path& path, const std::string& problem,
                                const std::string& consequence) {
  std::error_code ec;
  std::filesystem::path aside = path;
  aside += ".unreadable";
  for (int n = 2; std::filesystem::exists(aside, ec) && n < 1000; ++n) {
    aside = path;
    aside += ".unreadable-" + std::to_string(n);
  }
  std::filesystem::rename(path, aside, ec);
  Log::Error(path.string() + ": " + problem + "; " + consequence +
             (ec ? " (moving it aside failed: " + ec.message() + ")"
                 : "; the old file was kept as " + aside.filename().string()));
  return ec ? std::filesystem::path() : aside;
}

}  // namespace engine
