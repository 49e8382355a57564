#include "engine/storage/json_file_store.h"

#include <system_error>

#include "engine/core/application.h"
#include "engine/storage/save_file.h"

namespace engine {

JsonFileStore::JsonFileStore(const std::filesystem::path& path)
    : path_(path.is_absolute() ? path : std::filesystem::path(Application::PersistentDataPath()) / path) {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return;
  std::optional<std::string> text = ReadWholeFile(path_);
  std::string problem;
  if (!text) {
    problem = "it cannot be read";
  } else {
    try {
      auto parsed = nlohmann::json::parse(*text);
      if (parsed.is_object()) {
        data_ = std::move(parsed);
        return;
      }
      problem = "it holds " + std::string(parsed.type_name()) + " instead of an object of entries";
    } catch (const nlohmann::json::parse_error& e) {
      problem = std::string("it is not valid JSON (") + e.what() + ")";
    }
  }
  KeepAside(path_, problem, "starting from an empty store");
}

bool JsonFileStore::WriteToFile() const { return WriteFileAtomically(path_, data_.dump(2) + "\n"); }

}  // namespace engine
