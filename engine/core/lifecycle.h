#pragma once
// Internal: the rules that decide when a component's hooks run. Used by scene objects,
// behaviours and the world; not for game code.

#include <cstdint>
#include <span>
#include <string>

namespace engine {

class Component;
class SceneObject;

class Lifecycle {
 public:
  // Brings one component in line with its object's state: OnCreate once the object is active,
  // OnEnable / OnDisable as it becomes live or stops being live. Does nothing for a closing
  // component (its own or its object's teardown has begun), nor for one held back.
  static void Refresh(Component& c);
  // Never created, and its object is in a scene that is closing (being unloaded, or the world
  // destroyed): such a component never runs and goes with the scene, like one made under an
  // object being torn down. It is not listed for look-ups either.
  static bool HeldBack(const Component& c);
  // Runs what was held back below `root` (active objects, hierarchy order) once the subtree
  // has moved out of a closing scene into a live one: its creation and enabling, as an
  // activation would.
  static void CreateHeldBack(SceneObject& root);
  // Recomputes the active-in-hierarchy flags below `root` and runs the hooks of every object
  // whose flag changed, in hierarchy order.
  static void UpdateActivation(SceneObject& root);
  static void UpdateActivation(std::span<SceneObject* const> roots);
  static void Disable(Component& c);  // OnDisable (and stopping its tasks) if it is live
  // Closes the whole subtree (see SceneObject::IsClosing), then OnDisable on every live
  // component of it, then OnDestroy on every created one, each in hierarchy order. Objects of
  // the subtree are not freed here: the caller frees them once this returns.
  static void TearDown(SceneObject& root);
  static void TearDown(Component& c);
  // An object that was attached under a closing parent or scene: it closes too (tearing down
  // whatever of it was live) and a warning names `where`.
  static void JoinClosing(SceneObject& object, const std::string& where);
  // Runs one hook; an exception it throws is logged with the component and object.
  static void Call(Component& c, const char* hook, void (*call)(Component&));
  // Whether a hook called through Call is running (outside a frame too: OnCreate of a copy made
  // between frames, an application event handler).
  static bool InHook() { return hookDepth_ > 0; }
  // Marks code that is not run through Call as a hook while it runs (task code, wait
  // conditions), so that what it asks for follows the hooks' rules.
  struct HookScope {
    HookScope() { ++hookDepth_; }
    ~HookScope() { --hookDepth_; }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
  };
  // The frame loop keeps its lists of behaviours to call from frame to frame and makes them
  // anew only after something that decides who is called, or in what order, changed: a
  // behaviour starting, becoming live or stopping being live, finding a hook unused, going away;
  // objects moving in the hierarchy or between scenes. Every such change reports here.
  static void HierarchyChanged() { ++generation_; }
  static uint64_t HierarchyGeneration() { return generation_; }

 private:
  static inline uint64_t generation_ = 1;
  static inline int hookDepth_ = 0;
};

}  // namespace engine
