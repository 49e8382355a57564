#pragma once
// Builds the world's navigation mesh from the scene's static colliders when the scene starts,
// with the authored settings; an authored event can call Rebuild after static geometry moved.
//
//   {"component": "NavigationSurface", "settings": "assets/kit_navigation.asset.json"}

#include "engine/core/behaviour.h"
#include "engine/navigation/navigation_mesh.h"
#include "engine/navigation/navigation_settings.h"

namespace engine {

class NavigationSurface : public Behaviour {
  ENGINE_TYPE(NavigationSurface, Behaviour)
 public:
  static void Describe(TypeBuilder<NavigationSurface>& t) {
    t.Field("settings", &NavigationSurface::settings)
        .Field("buildOnStart", &NavigationSurface::buildOnStart)
        .Action("Rebuild", &NavigationSurface::Rebuild);
  }
  Ref<NavigationSettings> settings;  // none: the default settings
  bool buildOnStart = true;

  // Builds the mesh anew from the scene as it stands; false when nothing walkable came out.
  bool Build() {
    NavigationMesh& mesh = NavigationMesh::Of(World::Get());
    return settings ? mesh.Build(*settings) : mesh.Build(NavigationParameters{});
  }
  void Rebuild() { Build(); }

 protected:
  void Start() override {
    if (buildOnStart) Build();
  }
};

}  // namespace engine
