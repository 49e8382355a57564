#include "engine/storage/json_file_store.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/application.h"

namespace engine {

JsonFileStore::JsonFileStore(const std::filesystem::path& path)
    : path_(path.is_absolute() ? path : std::filesystem::path(Application::PersistentDataPath()) / path) {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string problem;
  if (!in && !in.eof()) {
    problem = "it cannot be read";
  } else {
    try {
      auto parsed = nlohmann::json::parse(buffer.str());
      if (parsed.is_object()) {
        data_ = std::move(parsed);
        return;
      }
      problem = "it holds " + std::string(parsed.type_name()) + " instead of an object of entries";
    } catch (const nlohmann::json::parse_error& e) {
      problem = std::string("it is not valid JSON (") + e.what() + ")";
    }
  }
  std::filesystem::path aside = path_;
  aside += ".unreadable";
  std::filesystem::rename(path_, aside, ec);
  Log::Error(path_.string() + ": " + problem + "; starting from an empty store" +
             (ec ? " (moving it aside failed: " + ec.message() + ")"
                 : "; the old file was kept as " + aside.filename().string()));
}

bool JsonFileStore::WriteToFile() const {
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  std::filesystem::path temp = path_;
  temp += ".writing";
  std::string text = data_.dump(2) + "\n";
  {
    FILE* f = std::fopen(temp.string().c_str(), "wb");
    if (!f) {
      Log::Error(path_.string() + ": cannot write (cannot create " + temp.filename().string() + ")");
      return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      std::filesystem::remove(temp, ec);
      Log::Error(path_.string() + ": cannot write (the disk may be full); the previous file is unchanged");
      return false;
    }
  }
  std::filesystem::rename(temp, path_, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    Log::Error(path_.string() + ": cannot replace the file: " + ec.message());
    return false;
  }
  return true;
}

}  // namespace engine
