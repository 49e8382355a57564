#pragma once
// Internal: the rules that decide when a component's hooks run. Used by scene objects,
// behaviours and the world; not for game code.

#include <span>

namespace engine {

class Component;
class SceneObject;

class Lifecycle {
 public:
  // Brings one component in line with its object's state: OnCreate once the object is active,
  // OnEnable / OnDisable as it becomes live or stops being live.
  static void Refresh(Component& c);
  // Recomputes the active-in-hierarchy flags below `root` and runs the hooks of every object
  // whose flag changed, in hierarchy order.
  static void UpdateActivation(SceneObject& root);
  static void UpdateActivation(std::span<SceneObject* const> roots);
  static void Disable(Component& c);  // OnDisable (and stopping its tasks) if it is live
  // OnDisable on the whole subtree first, then OnDestroy on every created component.
  static void TearDown(SceneObject& root);
  static void TearDown(Component& c);
  static void Call(Component& c, const char* hook, void (*call)(Component&));
};

}  // namespace engine
