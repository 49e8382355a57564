#pragma once
// Content: scenes, templates and data assets read from JSON files under the content root.
//
//   scenes/<Name>.scene.json   {"objects": [object, …]}
//   *.template.json            object (the template's root)
//   *.asset.json               {"asset": "TypeName", field: value, …}
//
// An object: {"name", "id", "layer", "active", "position", "rotation", "scale",
//             "components": [{"component": "TypeName", "id", "enabled", field: value, …}],
//             "children": [object, …]}
// or an instance of a template, which may change what it says:
//             {"template": "templates/brick.template.json", "position": […], …,
//              "overrides": {"Brick": {"destroyOnChop": true}, "Body/Mesh:MeshRenderer": {…}}}
// References: {"ref": "id"} (an object of the same file), {"ref": "id", "component": "Type"},
// or a content path (an asset, or a template's root). Unknown types, unknown fields, wrong value
// types and dangling references are errors naming the file, the JSON path and the reason.
//
// Templates and assets are read once per world and shared; templates live inactive in the
// world's template store, from where Instantiate copies them.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace engine {

class World;

class Content {
 public:
  Content(World& world, std::filesystem::path root);
  ~Content();

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path Resolve(const std::string& path) const { return root_ / path; }
  bool Exists(const std::string& path) const;
  static std::filesystem::path DefaultRoot();  // the content folder the program was built with

  Asset* LoadAsset(const std::string& path, const TypeInfo& want);
  template <class T>
  T* LoadAsset(const std::string& path) {
    return static_cast<T*>(LoadAsset(path, T::StaticType()));
  }
  // The root of a template, loaded on first use.
  SceneObject* LoadTemplate(const std::string& path);
  // A scene's root objects, built but not yet in any scene.
  std::vector<std::unique_ptr<SceneObject>> ReadScene(const std::string& sceneName);

  // An asset made at run time; it lives as long as the world.
  template <class T>
  T* CreateAsset(std::string name = {}) {
    auto asset = std::make_unique<T>();
    asset->SetName(std::move(name));
    T* raw = asset.get();
    AdoptAsset(std::move(asset), {});
    return raw;
  }
  // Every loaded or created asset of type T, in load order.
  template <class T>
  std::vector<T*> FindAssets() const {
    std::vector<T*> out;
    for (auto& a : assets_)
      if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
    return out;
  }

 private:
  friend class FileReader;
  Asset* AdoptAsset(std::unique_ptr<Asset> asset, const std::string& path);

  World& world_;
  std::filesystem::path root_;
  std::vector<std::unique_ptr<Asset>> assets_;
  std::map<std::string, Asset*> assetsByPath_;
  std::map<std::string, SceneObject*> templatesByPath_;
  std::set<std::string> loading_;  // files being read, to report reference cycles
};

}  // namespace engine
