#pragma once
// Scenes: named sets of root objects. Besides the loaded scenes, the world keeps two of its own:
// the kept scene, home of objects marked to survive scene loads, and the template store, where
// loaded templates live inactive (nothing in it is ever created, enabled or updated).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class ComponentLookups;

class Scene {
 public:
  enum class Kind { Loaded, Kept, Templates };
  Scene(std::string name, Kind kind) : name_(std::move(name)), kind_(kind) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }
  bool IsLive() const { return kind_ != Kind::Templates; }
  // Being unloaded (or the world destroyed): an object that joins it as a root now closes at
  // once, and what is made or first activated under a root not yet torn down is never created
  // (it goes with the scene).
  bool IsClosing() const { return closing_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  size_t rootCount() const { return roots_.size(); }
  // Makes `root` a root object of this scene and runs the hooks its activation calls for (its
  // teardown, with a warning, when the scene is closing).
  void AdoptRoot(std::unique_ptr<SceneObject> root);

 private:
  friend class SceneObject;
  friend class World;
  friend class ComponentLookups;
  std::string name_;
  Kind kind_;
  bool closing_ = false;
  // The world's component lists (none for the template store) and the scene's place in the
  // world's order of live scenes (the kept scene comes last).
  ComponentLookups* lookups_ = nullptr;
  uint32_t order_ = 0;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
