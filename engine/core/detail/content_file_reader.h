#pragma once
// Reading one content file: its JSON text, its objects, components, fields and overrides, and,
// once the whole file is read, the references by id and the editing rules. Content (content.h)
// owns what the readers make and runs one reader per file; nothing else uses this.

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/reflection.h"

namespace engine {

class Content;
class SceneObject;
class Component;
struct Vector3;

// Objects are built detached; references by id are resolved once the whole file is read.
class FileReader final : public LoadContext {
 public:
  FileReader(Content& content, std::string path) : content_(content), path_(std::move(path)) {}

  // The file's JSON; a missing, unreadable or malformed file is a ContentError naming it.
  Json Parse();

  [[noreturn]] void Fail(const std::string& reason) override;
  void PushPath(std::string segment) override { pathStack_.push_back(std::move(segment)); }
  void PopPath() override { pathStack_.pop_back(); }
  Object* LoadByPath(const std::string& path, const TypeInfo& want) override;
  void ResolveLater(std::string id, std::string component, const TypeInfo& want,
                    std::function<void(Object*)> assign) override;

  // An object entry: its own keys, overrides of the template it instances, components, children.
  std::unique_ptr<SceneObject> ReadObject(const Json& j);
  // The described fields of `target` from the keys of `j`, except those in `skip`.
  void ReadFields(const Json& j, Object& target, std::initializer_list<const char*> skip);
  // Resolves references and applies the editing rules; call once the file is read.
  void Finish();

  const std::string& path() const { return path_; }
  // What the file has built so far, the copies made for its template instances included.
  int objectCount() const { return objects_; }
  int componentCount() const { return components_; }

 private:
  // Places and sizes beyond these make no sense in a level (and overflow the physics).
  static constexpr double MAX_POSITION = 1e6;
  static constexpr double MAX_SCALE = 1e4;

  struct Fixup {
    std::string id, component;
    const TypeInfo* want;
    std::function<void(Object*)> assign;
    std::string path;
  };

  template <class F>
  auto LoadNested(F&& load);
  void ReadComponent(const Json& j, SceneObject& o);
  void ReadOverrides(const Json& j, SceneObject& o);
  void CheckRange(const Vector3& v, double bound);
  void Register(const std::string& id, Object* o);
  void StopIfQuitting();
  void Count(int objects, int components);  // fails past Content::MAX_OBJECTS / MAX_COMPONENTS
  std::string PathText() const;

  Content& content_;
  std::string path_;
  std::vector<std::string> pathStack_;
  std::map<std::string, Object*> ids_;
  std::vector<Fixup> fixups_;
  std::vector<Component*> loaded_;
  int objectDepth_ = 0;
  int objects_ = 0;
  int components_ = 0;
};

}  // namespace engine
