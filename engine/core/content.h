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
//
// Content paths are relative to the content folder and stay inside it: an absolute path or one
// with a ".." part is an error. Only regular files are read (a named pipe, a device or a socket
// in place of one is refused, never waited on), each at most the bound its reader states, and a
// file builds at most MAX_OBJECTS objects and MAX_COMPONENTS components, counting the copies its
// template instances make, so no file, however small, makes a load run on or fill the memory.
// A quit asked for during a load (SIGTERM, a closed window) stops it at the next object with a
// LoadStopped error.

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

// A load given up because the program was asked to quit (Application::Quit) while it ran. It is
// a ContentError, so whatever catches those stops there too, but it is not the content's fault:
// it is never kept as the run's first error.
class LoadStopped : public ContentError {
 public:
  using ContentError::ContentError;
};

// Reads `file` whole when it is a regular file (or a link to one) of at most `maxBytes`. A
// folder, a named pipe, a device or a socket is refused without waiting on it, and so is a
// longer file. False with the reason in `problem` (which does not repeat the file's name);
// `missing` tells that there is no such file.
bool ReadRegularFile(const std::filesystem::path& file, size_t maxBytes, std::string& bytes,
                     std::string& problem, bool& missing);

// The bytes of the file that the field `field` of a loaded asset names (a mesh's model, a
// font, a picture): a content path of the current world's content, read by Content::ReadFile,
// or a plain path when no world is current. Throws a ContentError "<the asset's file>: <field>:
// <file>: <reason>".
std::string ReadAssetFile(const Asset& asset, const char* field, const std::string& file,
                          size_t maxBytes);

class Content {
 public:
  // Bounds on what content may hold; past them a file is refused with a clear error.
  static constexpr int MAX_JSON_DEPTH = 128;      // lists and objects inside each other, per file
  static constexpr int MAX_OBJECT_DEPTH = 32;     // "children" levels, per file
  static constexpr size_t MAX_FILE_NESTING = 32;  // files loading files (templates, assets)
  static constexpr size_t MAX_FILE_BYTES = 16u << 20;  // one scene, template or asset file
  static constexpr int MAX_OBJECTS = 100000;  // built by one file, its instances' copies included
  static constexpr int MAX_COMPONENTS = 250000;  // the same for components

  Content(World& world, std::filesystem::path root);
  ~Content();

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path Resolve(const std::string& path) const { return root_ / path; }
  bool Exists(const std::string& path) const;
  // Why `path` is not a content path (absolute, empty, or with a ".." part), or empty when it is.
  static std::string PathProblem(const std::string& path);
  // The bytes of the content file at `path`, at most `maxBytes` of them (see ReadRegularFile).
  // Throws a ContentError naming the file when the path is not a content path or the file is
  // missing, not a regular file or longer.
  std::string ReadFile(const std::string& path, size_t maxBytes) const;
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

  // The first error a load let out since the world began (empty when none). Loads made by
  // creation steps or by a background scene load are only logged where they fail; a run checks
  // this after each frame to stop on bad content instead of going on with a half-built scene.
  const std::string& firstError() const { return firstError_; }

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
  template <class F>
  auto Guarded(const std::string& path, F&& load);
  Asset* LoadAssetUnguarded(const std::string& path, const TypeInfo& want);
  SceneObject* LoadTemplateUnguarded(const std::string& path);
  std::vector<std::unique_ptr<SceneObject>> ReadSceneUnguarded(const std::string& sceneName);

  World& world_;
  std::filesystem::path root_;
  std::vector<std::unique_ptr<Asset>> assets_;
  std::map<std::string, Asset*> assetsByPath_;
  struct Parts {  // a loaded template and what its file built
    SceneObject* root = nullptr;
    int objects = 0;
    int components = 0;
  };
  std::map<std::string, Parts> templatesByPath_;
  std::set<std::string> loading_;  // files being read, to report reference cycles
  std::string firstError_;
  int loadDepth_ = 0;
};

}  // namespace engine
