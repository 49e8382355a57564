#include "engine/core/content.h"

#include "engine/core/detail/content_file_reader.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#ifndef BRICKTOWN_CONTENT_DIR
#define BRICKTOWN_CONTENT_DIR "content"
#endif

namespace engine {

// ---- Content ----------------------------------------------------------------------------------

Content::Content(World& world, std::filesystem::path root)
    : world_(world), root_(std::move(root)) {}
Content::~Content() = default;

std::filesystem::path Content::DefaultRoot() {
  return BRICKTOWN_CONTENT_DIR;
}

bool Content::Exists(const std::string& path) const {
  return std::filesystem::exists(Resolve(path));
}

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
      throw ContentError(key + ": files load each other more than " +
                         std::to_string(Content::MAX_FILE_NESTING) + " deep");
    if (!set.insert(key).second)
      throw ContentError(key + ": refers to itself through its own references");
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
  return Guarded("scenes/" + sceneName + ".scene.json",
                 [&] { return ReadSceneUnguarded(sceneName); });
}

Asset* Content::LoadAssetUnguarded(const std::string& path, const TypeInfo& want) {
  if (auto it = assetsByPath_.find(path); it != assetsByPath_.end()) {
    if (!it->second->Type().IsA(want))
      throw ContentError(path + ": holds a " + it->second->Type().name() + ", not a " +
                         want.name());
    return it->second;
  }
  LoadingGuard guard(loading_, path);
  FileReader reader(*this, path);
  Json j = reader.Parse();
  const std::string shape = "an asset file is {\"asset\": \"TypeName\", field: value, …}";
  if (!j.is_object())
    throw ContentError(path + ": " + shape + ", not " + std::string(j.type_name()));
  if (!j.contains("asset")) throw ContentError(path + ": asset: missing; " + shape);
  if (!j["asset"].is_string())
    throw ContentError(path + ": asset: expected the name of an asset type, got " +
                       std::string(j["asset"].type_name()) + "; " + shape);
  std::string typeName = j["asset"].get<std::string>();
  const TypeInfo* type = Registry::Instance().Find(typeName);
  if (!type) throw ContentError(path + ": asset: unknown asset type \"" + typeName + "\"");
  if (!type->IsA(Asset::StaticType()))
    throw ContentError(path + ": asset: " + typeName + " is not an asset type");
  if (!type->IsA(want))
    throw ContentError(path + ": holds a " + typeName + ", not a " + want.name());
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

std::vector<std::unique_ptr<SceneObject>> Content::ReadSceneUnguarded(
    const std::string& sceneName) {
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
