#pragma once
// Components: the pieces of behaviour and data attached to a scene object.
//
// Lifecycle hooks, all called by the engine on the main thread (see world.h for the frame):
//   OnCreate   once, when the object is (or first becomes) active in the hierarchy; for the
//              components of a copy, before Instantiate returns. Runs even on a disabled behaviour.
//   OnEnable   each time the component becomes live: created, enabled and its object active.
//   Start      once, at the start of the first frame after it first became live.
//   OnDisable  each time it stops being live, and before OnDestroy.
//   OnDestroy  once, at the end of the frame in which it (or its object) was destroyed, if it
//              was ever created.
// Hooks may create, activate and destroy objects; destruction is always deferred to the end of
// the frame, so pointers obtained during a frame stay valid until then.
//
// Teardown: once a component's (or its object's) OnDisable/OnDestroy sequence has begun, its
// hooks are closed. Enabling or activating it again from inside that sequence runs nothing; a
// component added to an object whose teardown has begun, and an object made under one, is
// never created (a warning says so) and goes with it. Every component that got OnCreate gets
// OnDisable (if it was live) and OnDestroy exactly once, and nothing after that.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflection.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Collider;
class ComponentLookups;
namespace detail {
struct LookupList;
}

class Component : public Object {
  ENGINE_TYPE(Component, Object)
 public:
  ~Component() override;
  SceneObject& sceneObject() const { return *owner_; }
  Transform& transform() const;

  // Live: created, enabled (behaviours) and the object active in the hierarchy.
  bool IsLive() const { return enableCalled_; }
  // How many times it became live: the same count later (and live) means it stayed live between.
  uint32_t timesLive() const { return timesLive_; }
  bool IsCreated() const { return created_; }
  bool IsStarted() const { return started_; }
  // Destroyed itself, or on an object that is (or under one that is), as of now.
  bool IsMarkedForDestruction() const;
  // Its OnDisable/OnDestroy sequence has begun (or its object's has): no hook runs on it again.
  bool IsClosing() const;
  virtual bool IsEnabledSelf() const { return true; }
  bool IsBehaviour() const { return isBehaviour_; }  // a Behaviour: has the per-frame hooks

  // Shortcuts to the owning object's look-ups.
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class I>
  I* GetInterface() const;

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class World;
  friend class Lifecycle;
  friend class Behaviour;
  friend class ComponentLookups;
  SceneObject* owner_ = nullptr;
  // The world's list of its type that it is in (while its object is active and it is not
  // closing), and its place there.
  detail::LookupList* lookupList_ = nullptr;
  uint32_t lookupSlot_ = 0;
  mutable uint32_t componentIndex_ = 0;  // a hint to its place on its object: checked before use
  uint32_t timesLive_ = 0;
  bool created_ = false;
  bool enableCalled_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool markedForDestruction_ = false;  // destroyed on its own (its object's mark is separate)
  bool closing_ = false;               // its own teardown has begun
  bool creating_ = false;              // inside its OnCreate: tasks may start before OnEnable

 protected:
  bool isBehaviour_ = false;  // set by Behaviour, so the frame loop needs no dynamic_cast
};

}  // namespace engine
