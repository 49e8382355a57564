#include "engine/core/content.h"

#include <fstream>
#include <sstream>

#include "engine/core/json_text.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#ifndef BRICKTOWN_CONTENT_DIR
#define BRICKTOWN_CONTENT_DIR "content"
#endif

namespace engine {

// Reads one content file. Objects are built detached; references by id are resolved once the
// whole file is read.
class FileReader final : public LoadContext {
 public:
  FileReader(Content& content, std::string path) : content_(content), path_(std::move(path)) {}

  // Loads another file; its errors are reported as this file's, at the place that asked for it,
  // followed by the other file's own message.
  template <class F>
  auto LoadNested(F&& load) {
    try {
      return load();
    } catch (const ContentError& e) {
      throw ContentError(path_ + ": " + PathText() + e.what());
    }
  }


  Json Parse() {
    std::error_code ec;
    std::filesystem::path file = content_.Resolve(path_);
    if (std::filesystem::is_directory(file, ec)) throw ContentError(path_ + ": is a folder, not a content file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(path_ + ": cannot open the file (looked in " + content_.root().string() + ")");
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) throw ContentError(path_ + ": cannot read the file");
    try {
      return ParseJsonText(buffer.str(), Content::MAX_JSON_DEPTH);
    } catch (const JsonTextError& e) {
      throw ContentError(path_ + ": " + e.what());
    }
  }

  [[noreturn]] void Fail(const std::string& reason) override {
    throw ContentError(path_ + ": " + PathText() + reason);
  }
  void PushPath(std::string segment) override { pathStack_.push_back(std::move(segment)); }
  void PopPath() override { pathStack_.pop_back(); }

  Object* LoadByPath(const std::string& path, const TypeInfo& want) override {
    if (path.ends_with(".asset.json")) {
      if (!want.IsA(Asset::StaticType()) && &want != &Object::StaticType())
        Fail("\"" + path + "\" is an asset, but a " + want.name() + " is wanted here");
      Asset* asset = LoadNested([&] { return content_.LoadAsset(path, Asset::StaticType()); });
      if (!asset->Type().IsA(want)) Fail("\"" + path + "\" holds a " + asset->Type().name() + ", not a " + want.name());
      return asset;
    }
    if (path.ends_with(".template.json")) {
      SceneObject* root = LoadNested([&] { return content_.LoadTemplate(path); });
      if (want.IsA(SceneObject::StaticType()) || &want == &Object::StaticType()) return root;
      if (want.IsA(Component::StaticType())) {
        for (auto& c : root->components())
          if (c->Type().IsA(want)) return c.get();
        Fail("the root of \"" + path + "\" has no " + want.name());
      }
      Fail("\"" + path + "\" is a template, but a " + want.name() + " is wanted here");
    }
    Fail("\"" + path + "\" is neither an asset (*.asset.json) nor a template (*.template.json)");
  }

  void ResolveLater(std::string id, std::string component, const TypeInfo& want,
                    std::function<void(Object*)> assign) override {
    fixups_.push_back({std::move(id), std::move(component), &want, std::move(assign), PathText()});
  }

  // ---- objects ----

  std::unique_ptr<SceneObject> ReadObject(const Json& j) {
    if (!j.is_object()) Fail("an object entry must be a JSON object, not " + JsonKind(j));
    if (objectDepth_ >= Content::MAX_OBJECT_DEPTH)
      Fail("children are nested more than " + std::to_string(Content::MAX_OBJECT_DEPTH) + " levels deep");
    struct DepthScope {
      int& depth;
      explicit DepthScope(int& d) : depth(d) { ++depth; }
      ~DepthScope() { --depth; }
    } depthScope(objectDepth_);
    std::unique_ptr<SceneObject> object;
    if (j.contains("template")) {
      PathScope scope(*this, "template");
      if (!j["template"].is_string()) Fail("expected the template's content path");
      std::string templatePath = j["template"].get<std::string>();
      SceneObject* original = LoadNested([&] { return content_.LoadTemplate(templatePath); });
      CopyContext copy;
      object = SceneObject::CloneDetached(*original, copy);
    } else {
      object = SceneObject::NewDetached("Object");
    }
    SceneObject& o = *object;
    for (auto& [key, value] : j.items()) {
      PathScope scope(*this, key);
      if (key == "template" || key == "components" || key == "children" || key == "overrides") continue;
      if (key == "name") {
        std::string name;
        LoadValue(value, name, *this);
        o.SetName(name);
      } else if (key == "id") {
        if (!value.is_string()) Fail("an id is a text");
        Register(value.get<std::string>(), &o);
      } else if (key == "layer") {
        int layer = 0;
        LoadValue(value, layer, *this);
        if (layer < 0 || layer > 31) Fail("a layer is 0 to 31, not " + std::to_string(layer));
        o.SetLayer(layer);
      } else if (key == "active") {
        bool active = true;
        LoadValue(value, active, *this);
        o.activeSelf_ = active;
      } else if (key == "position") {
        Vector3 p;
        LoadValue(value, p, *this);
        CheckRange(p, MAX_POSITION);
        o.transform().SetLocalPosition(p);
      } else if (key == "rotation") {
        Quaternion r;
        LoadValue(value, r, *this);
        o.transform().SetLocalRotation(r);
      } else if (key == "scale") {
        Vector3 s;
        LoadValue(value, s, *this);
        CheckRange(s, MAX_SCALE);
        o.transform().SetLocalScale(s);
      } else {
        Fail("unknown object key \"" + key + "\" (expected name, id, layer, active, position, rotation, "
             "scale, components, children, template, overrides)");
      }
    }
    if (j.contains("overrides")) {
      PathScope scope(*this, "overrides");
      if (!j.contains("template")) Fail("overrides apply to template instances only");
      ReadOverrides(j["overrides"], o);
    }
    if (j.contains("components")) {
      PathScope scope(*this, "components");
      const Json& list = j["components"];
      if (!list.is_array()) Fail("expected a list of components");
      for (size_t i = 0; i < list.size(); ++i) {
        PathScope item(*this, "[" + std::to_string(i) + "]");
        ReadComponent(list[i], o);
      }
    }
    if (j.contains("children")) {
      PathScope scope(*this, "children");
      const Json& list = j["children"];
      if (!list.is_array()) Fail("expected a list of objects");
      for (size_t i = 0; i < list.size(); ++i) {
        PathScope item(*this, "[" + std::to_string(i) + "]");
        auto child = ReadObject(list[i]);
        child->parent_ = &o;
        o.children_.push_back(std::move(child));
      }
    }
    return object;
  }

  void ReadComponent(const Json& j, SceneObject& o) {
    if (!j.is_object() || !j.contains("component") || !j["component"].is_string())
      Fail("a component entry is {\"component\": \"TypeName\", field: value, …}");
    std::string typeName = j["component"].get<std::string>();
    const TypeInfo* type = Registry::Instance().Find(typeName);
    if (!type) Fail("unknown component type \"" + typeName + "\"");
    if (!type->IsA(Component::StaticType())) Fail(typeName + " is not a component");
    Component* c = nullptr;
    if (type == &Transform::StaticType()) {
      c = &o.transform();
    } else {
      auto made = type->Create();
      if (!made) Fail(typeName + " is abstract and cannot be placed");
      c = static_cast<Component*>(made.get());
      o.AttachDetached(std::unique_ptr<Component>(static_cast<Component*>(made.release())));
    }
    ReadFields(j, *c, {"component", "id"});
    if (j.contains("id")) {
      if (!j["id"].is_string()) Fail("an id is a text");
      Register(j["id"].get<std::string>(), c);
    }
    loaded_.push_back(c);
  }

  void ReadFields(const Json& j, Object& target, std::initializer_list<const char*> skip) {
    for (auto& [key, value] : j.items()) {
      bool skipped = false;
      for (auto* s : skip) skipped |= key == s;
      if (skipped) continue;
      PathScope scope(*this, key);
      const FieldInfo* field = target.Type().FindField(key);
      if (!field) Fail("unknown field \"" + key + "\" of " + target.Type().name());
      field->load(target, value, *this);
    }
  }

  // {"Type": {fields}, "Child/Path:Type": {fields}}: changes to an instance's components.
  void ReadOverrides(const Json& j, SceneObject& o) {
    if (!j.is_object()) Fail("overrides are an object of component type → fields");
    for (auto& [key, fields] : j.items()) {
      PathScope scope(*this, key);
      std::string childPath, typeName = key;
      if (auto colon = key.rfind(':'); colon != std::string::npos) {
        childPath = key.substr(0, colon);
        typeName = key.substr(colon + 1);
      }
      SceneObject* at = childPath.empty() ? &o : o.Find(childPath);
      if (!at) Fail("the instance has no child \"" + childPath + "\"");
      const TypeInfo* type = Registry::Instance().Find(typeName);
      if (!type) Fail("unknown component type \"" + typeName + "\"");
      Component* c = nullptr;
      for (auto& comp : at->components())
        if (comp->Type().IsA(*type)) {
          c = comp.get();
          break;
        }
      if (!c) Fail("\"" + (childPath.empty() ? o.name() : childPath) + "\" has no " + typeName);
      if (!fields.is_object()) Fail("expected an object of fields");
      ReadFields(fields, *c, {});
      loaded_.push_back(c);
    }
  }

  // Resolves references and applies the editing rules; call once the file is read.
  void Finish() {
    for (auto& f : fixups_) {
      auto it = ids_.find(f.id);
      if (it == ids_.end()) throw ContentError(path_ + ": " + f.path + "no object or component has the id \"" + f.id + "\"");
      Object* found = it->second;
      Object* result = nullptr;
      auto* asObject = dynamic_cast<SceneObject*>(found);
      if (!f.component.empty()) {
        if (!asObject) throw ContentError(path_ + ": " + f.path + "\"" + f.id + "\" names a component; \"component\" applies to objects");
        for (auto& c : asObject->components())
          if (c->Type().name() == f.component || IsNamedBase(c->Type(), f.component)) {
            result = c.get();
            break;
          }
        if (!result) throw ContentError(path_ + ": " + f.path + "\"" + f.id + "\" has no " + f.component);
      } else if (asObject && !f.want->IsA(SceneObject::StaticType()) && f.want->IsA(Component::StaticType())) {
        for (auto& c : asObject->components())
          if (c->Type().IsA(*f.want)) {
            result = c.get();
            break;
          }
        if (!result) throw ContentError(path_ + ": " + f.path + "\"" + f.id + "\" has no " + f.want->name());
      } else {
        result = found;
      }
      if (!result->Type().IsA(*f.want))
        throw ContentError(path_ + ": " + f.path + "\"" + f.id + "\" is a " + result->Type().name() +
                           ", not a " + f.want->name());
      try {
        f.assign(result);
      } catch (const std::exception& e) {
        throw ContentError(path_ + ": " + f.path + e.what());
      }
    }
    fixups_.clear();
    for (Component* c : loaded_) {
      try {
        c->Type().ApplyLoadedRules(*c);
      } catch (const std::exception& e) {
        throw ContentError(path_ + ": " + c->Type().name() + " on \"" + c->sceneObject().name() + "\": " + e.what());
      }
    }
    loaded_.clear();
  }

  const std::string& path() const { return path_; }

 private:
  // Places and sizes beyond these make no sense in a level (and overflow the physics).
  static constexpr double MAX_POSITION = 1e6;
  static constexpr double MAX_SCALE = 1e4;
  void CheckRange(const Vector3& v, double bound) {
    for (float c : {v.x, v.y, v.z})
      if (!(c >= -bound && c <= bound)) Fail(RangeProblem(c, -bound, bound));
  }

  struct Fixup {
    std::string id, component;
    const TypeInfo* want;
    std::function<void(Object*)> assign;
    std::string path;
  };

  static bool IsNamedBase(const TypeInfo& t, const std::string& name) {
    for (const TypeInfo* b = &t; b; b = b->base())
      if (b->name() == name) return true;
    return false;
  }

  void Register(const std::string& id, Object* o) {
    if (!ids_.emplace(id, o).second) Fail("the id \"" + id + "\" is used twice in this file");
  }

  std::string PathText() const {
    if (pathStack_.empty()) return "";
    std::string out;
    for (auto& s : pathStack_) {
      if (!out.empty() && s[0] != '[') out += '.';
      out += s;
    }
    return out + ": ";
  }

  Content& content_;
  std::string path_;
  std::vector<std::string> pathStack_;
  std::map<std::string, Object*> ids_;
  std::vector<Fixup> fixups_;
  std::vector<Component*> loaded_;
  int objectDepth_ = 0;
};

// ---- Content ----------------------------------------------------------------------------------

Content::Content(World& world, std::filesystem::path root) : world_(world), root_(std::move(root)) {}
Content::~Content() = default;

std::filesystem::path Content::DefaultRoot() { return BRICKTOWN_CONTENT_DIR; }

bool Content::Exists(const std::string& path) const { return std::filesystem::exists(Resolve(path)); }

Asset* Content::AdoptAsset(std::unique_ptr<Asset> asset, const std::string& path) {
  Asset* raw = asset.get();
  raw->path_ = path;
  assets_.push_back(std::move(asset));
  if (!path.empty()) assetsByPath_[path] = raw;
  try {
    raw->OnEnable();
  } catch (...) {
    // An asset that refuses its loaded values (a ContentError) is not kept: asking for the
    // same path again reports the error again instead of handing out the refused asset.
    if (!path.empty()) assetsByPath_.erase(path);
    assets_.pop_back();
    throw;
  }
  return raw;
}

namespace {
struct LoadingGuard {
  std::set<std::string>& set;
  std::string key;
  LoadingGuard(std::set<std::string>& s, std::string k) : set(s), key(std::move(k)) {
    if (set.size() >= Content::MAX_FILE_NESTING)
      throw ContentError(key + ": files load each other more than " + std::to_string(Content::MAX_FILE_NESTING) +
                         " deep");
    if (!set.insert(key).second) throw ContentError(key + ": refers to itself through its own references");
  }
  ~LoadingGuard() { set.erase(key); }
};

std::string StemOf(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return name;
}
}  // namespace

// Runs one public load; the outermost one remembers the first error it lets out, so that a run
// can stop on it even when the caller (a creation step, a background scene load) only logs it.
template <class F>
auto Content::Guarded(const std::string& path, F&& load) {
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth(loadDepth_);
  try {
    return load();
  } catch (const ContentError& e) {
    if (loadDepth_ == 1 && firstError_.empty()) firstError_ = e.what();
    throw;
  } catch (const std::exception& e) {
    // Anything else a reader let slip is still this file's error, reported as one.
    ContentError error(path + ": cannot be read: " + e.what());
    if (loadDepth_ == 1 && firstError_.empty()) firstError_ = error.what();
    throw error;
  }
}

Asset* Content::LoadAsset(const std::string& path, const TypeInfo& want) {
  return Guarded(path, [&] { return LoadAssetUnguarded(path, want); });
}
SceneObject* Content::LoadTemplate(const std::string& path) {
  return Guarded(path, [&] { return LoadTemplateUnguarded(path); });
}
std::vector<std::unique_ptr<SceneObject>> Content::ReadScene(const std::string& sceneName) {
  return Guarded("scenes/" + sceneName + ".scene.json", [&] { return ReadSceneUnguarded(sceneName); });
}

Asset* Content::LoadAssetUnguarded(const std::string& path, const TypeInfo& want) {
  if (auto it = assetsByPath_.find(path); it != assetsByPath_.end()) {
    if (!it->second->Type().IsA(want))
      throw ContentError(path + ": holds a " + it->second->Type().name() + ", not a " + want.name());
    return it->second;
  }
  LoadingGuard guard(loading_, path);
  FileReader reader(*this, path);
  Json j = reader.Parse();
  if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
    throw ContentError(path + ": an asset file is {\"asset\": \"TypeName\", field: value, …}");
  std::string typeName = j["asset"].get<std::string>();
  const TypeInfo* type = Registry::Instance().Find(typeName);
  if (!type) throw ContentError(path + ": asset: unknown asset type \"" + typeName + "\"");
  if (!type->IsA(Asset::StaticType())) throw ContentError(path + ": asset: " + typeName + " is not an asset type");
  if (!type->IsA(want)) throw ContentError(path + ": holds a " + typeName + ", not a " + want.name());
  auto made = type->Create();
  if (!made) throw ContentError(path + ": asset: " + typeName + " is abstract");
  std::unique_ptr<Asset> asset(static_cast<Asset*>(made.release()));
  asset->SetName(StemOf(path));
  reader.ReadFields(j, *asset, {"asset"});
  reader.Finish();
  asset->Type().ApplyLoadedRules(*asset);
  return AdoptAsset(std::move(asset), path);
}

SceneObject* Content::LoadTemplateUnguarded(const std::string& path) {
  if (auto it = templatesByPath_.find(path); it != templatesByPath_.end()) return it->second;
  LoadingGuard guard(loading_, path);
  FileReader reader(*this, path);
  Json j = reader.Parse();
  auto root = reader.ReadObject(j);
  reader.Finish();
  if (!j.contains("name")) root->SetName(StemOf(path));
  SceneObject* raw = root.get();
  world_.templateStore().AdoptRoot(std::move(root));
  templatesByPath_[path] = raw;
  return raw;
}

std::vector<std::unique_ptr<SceneObject>> Content::ReadSceneUnguarded(const std::string& sceneName) {
  std::string path = "scenes/" + sceneName + ".scene.json";
  LoadingGuard guard(loading_, path);
  FileReader reader(*this, path);
  Json j = reader.Parse();
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    throw ContentError(path + ": a scene file is {\"objects\": [object, …]}");
  for (auto& [key, value] : j.items())
    if (key != "objects") throw ContentError(path + ": unknown scene key \"" + key + "\"");
  std::vector<std::unique_ptr<SceneObject>> roots;
  reader.PushPath("objects");
  for (size_t i = 0; i < j["objects"].size(); ++i) {
    PathScope item(reader, "[" + std::to_string(i) + "]");
    roots.push_back(reader.ReadObject(j["objects"][i]));
  }
  reader.PopPath();
  reader.Finish();
  return roots;
}

}  // namespace engine
