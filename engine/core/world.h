#pragma once
// The world: scenes, clocks, input, tasks and the frame loop. One world is current at a time;
// the static shortcuts (Time, Input, Instantiate, Destroy, FindAll…) act on it.
//
// One frame (Step), in this order:
//   1. queued platform events become this frame's input state; finger events fire
//   2. time advances: frame time = elapsed real time, capped at 1/3 s, times the time scale
//   3. pending Start calls (every live component that has not started)
//   4. physics: while a whole physics step (0.02 s) is due: PhysicsUpdate on every behaviour,
//      then the systems' physics step (the physics world steps and delivers trigger callbacks)
//   5. Update on every live behaviour, in hierarchy order
//   6. tasks whose wait is over resume
//   7. the systems' tween step
//   8. LateUpdate
//   9. the systems' render step
//  10. deferred destruction, then a scene load that was asked for during the frame or an
//      asynchronous load due now, then deferred destruction again (what their hooks and
//      callbacks destroyed goes with this frame)
// A hook that throws is logged with the component and object it came from; the frame goes on.
// What escapes the frame (ContentError from a scene load asked for during it, a system's error)
// reaches the caller of Step, after the frame's deferred destruction when the load failed; the
// world is left between frames either way, and the next Step runs as usual.
//
// Whatever a hook does, the world never frees what it is walking: destruction waits for the
// frame's end (or the FlushDestroyed that is running), and a scene load asked for inside a
// frame, a scene load or unload, a flush or an application event waits until that is over.
// Task code and wait conditions count as hooks. Between frames, a LoadScene or FlushDestroyed
// called from outside any hook frees at once; the same rule holds then as inside a frame:
// whatever was running on what it frees stops quietly (its tasks stop, it gets no more calls),
// and code that walks a list of components while callbacks run holds them as Refs (or checks
// each one before its call), since an item may be gone after a callback.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/behaviour.h"
#include "engine/core/content.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/core/world_lookups.h"

namespace engine {

// A subsystem stepped by the frame loop (physics, tweens, rendering).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void OnPhysicsStep(float step) {}  // step 4, after the step's PhysicsUpdate calls
  virtual void OnTweens(float frameTime) {}  // step 7
  virtual void OnRender() {}                 // step 9
};

struct WorldSettings {
  float fixedFrameTime = 1.0f / 60.0f;  // the frame time of Step() without an argument
  std::filesystem::path contentRoot;    // empty: the build's content folder
  bool seedRandom = false;
  uint32_t seed = 0;
};

class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  static World& Get();  // the current world; a programming error when there is none

  // ---- the frame ----
  void Step();  // one frame of the fixed frame time
  void Step(float elapsedRealTime);
  void StepFrames(int frames);
  void StepSeconds(
      float gameSeconds);  // frames of the fixed frame time until that much game time passed
  bool inFrame() const { return inFrame_; }

  Clock& clock() { return clock_; }
  Input& input() { return input_; }
  TaskScheduler& tasks() { return tasks_; }
  Content& content() { return *content_; }
  const WorldSettings& settings() const { return settings_; }

  template <class T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    systems_.push_back(std::move(system));
    return raw;
  }
  // The first system that is a T. Found once by dynamic_cast, then remembered (systems are
  // never removed), so asking every frame compares a few pointers.
  template <class T>
  T* GetSystem() const {
    static const char key = 0;  // one per T
    for (auto& [k, found] : foundSystems_)
      if (k == &key) return static_cast<T*>(found);  // stored as the T* it was found as
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) {
        foundSystems_.push_back({&key, static_cast<void*>(t)});
        return t;
      }
    return nullptr;
  }

  // ---- scenes ----
  Scene& activeScene() { return *activeScene_; }
  Scene& keptScene() { return *kept_; }
  Scene& templateStore() { return *templates_; }
  std::vector<Scene*> liveScenes() const;  // loaded scenes in load order, then the kept scene
  Scene* FindScene(const std::string& name) const;
  // Replaces every loaded scene with the named one (content/scenes/<name>.scene.json). Called
  // during a frame, the load happens at the frame's end; called from a hook outside a frame,
  // once the unload, flush or application event that ran the hook is over (any other hook or
  // task code: at the next frame's end). Called between frames from outside any hook, it
  // unloads and frees at once, before it returns. The last request wins. Throws ContentError on
  // bad content, before anything is unloaded; a load that waited throws out of what ran it at
  // last (that Step, flush or application event). Ignored while the world is being destroyed.
  // Unloading closes every loaded scene before any hook runs: whatever OnDisable/OnDestroy
  // make in one meanwhile (objects, components, copies, objects activated for the first time),
  // under any of its roots, is never created and goes with it; the same holds while the world
  // is destroyed. What a hook moves out of the closing scenes (KeepAcrossSceneLoads) lives on.
  void LoadScene(const std::string& name);
  // The same, spread over the coming frames; progress runs from 0 to 1. The scene is read at
  // the end of the next frame and installed at the end of the one after, where the operation's
  // completed callback runs; what the new scene's OnCreate/OnEnable or that callback destroy is
  // gone when that frame ends.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

  // ---- objects ----
  // A copy of `original` and everything below it, under `parent` (or at the root of the active
  // scene), keeping the original's local pose. Authored fields are copied, references into the
  // copied tree point into the copy; OnCreate and OnEnable have run when it returns.
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                           SceneObject* parent = nullptr);
  // Marks an object (with its children) or a component for destruction at the frame's end.
  // The children are those below it when the frame ends: one moved out before then lives on.
  // Cost: O(1); the frame's end tears down and frees n destroyed objects in O(n).
  void Destroy(Object* object);
  // Outside a frame: runs the deferred destruction now (OnDisable/OnDestroy, then the memory is
  // freed before it returns), then a scene load its hooks asked for. Inside a frame, a hook or
  // task code it does nothing (with a warning): what is being walked must outlive the walk.
  void FlushDestroyed();

  // Active objects' components of type T across the live scenes, in hierarchy order (the
  // loaded scenes in load order, then the kept scene). Disabled behaviours are included.
  //
  // Cost: about what it returns. The world keeps per-type lists of the components of active
  // objects (world_lookups.h), so this reads the lists of T and of the types derived from it and
  // never walks the scenes. Each component's type is told by its type id. A T without a
  // description of its own (no ENGINE_TYPE in it: a test's local class, a template without
  // ENGINE_GENERIC_TYPE) or that is no component (an interface) reads the lists of its nearest
  // described base (Component for an interface) and tests each one with dynamic_cast: correct,
  // and slower.
  //
  // Iterating the result while callbacks change the world is safe: the result is a list made at
  // the call. A component added or activated after it is not in it; one deactivated, removed or
  // destroyed after it is still in it and still valid memory until the frame's end (destruction
  // waits for it), so a caller that lets callbacks run checks IsLive() or IsMarkedForDestruction()
  // before it acts on a later item. Between frames a callback may free items at once (a
  // LoadScene or FlushDestroyed outside any hook): a walk there holds the items as Refs.
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    foundScratch_.clear();
    lookups_->Find(LookupTypeOf<T>(), foundScratch_);
    out.reserve(foundScratch_.size());
    for (Component* c : foundScratch_) {
      if constexpr (DescribedComponent<T>) {
        out.push_back(static_cast<T*>(c));
      } else if (auto* t = dynamic_cast<T*>(c)) {
        out.push_back(t);
      }
    }
    return out;
  }
  // The first of FindAll's list, or nullptr; the same cost rule.
  template <class T>
  T* FindFirst() const {
    if constexpr (DescribedComponent<T>) {
      return static_cast<T*>(lookups_->FindFirst(T::StaticType()));
    } else {
      foundScratch_.clear();
      lookups_->Find(LookupTypeOf<T>(), foundScratch_);
      for (Component* c : foundScratch_)
        if (auto* t = dynamic_cast<T*>(c)) return t;
      return nullptr;
    }
  }

  // ---- application events ----
  // Every created behaviour of an active object, in hierarchy order, as listed when the call
  // begins; one that an earlier handler destroyed or deactivated is skipped. Handlers are hooks:
  // a scene load one asks for runs once every handler has run (before this returns, when
  // called between frames outside any hook), and FlushDestroyed inside one does nothing.
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

 private:
  friend class SceneObject;
  friend class Behaviour;
  friend class Lifecycle;
  void PerformSceneLoad(const std::string& name);
  void RunPendingSceneLoad();  // a load asked for while the world was busy, once it is not
  void AdvanceSceneLoads();
  void UnloadLoadedScenes();
  void TearDownRoots(Scene& scene);
  void InstallScene(const std::string& name, std::vector<std::unique_ptr<SceneObject>> roots);
  void DestroyQueued();
  void FreeTornDown(const std::vector<ObjectHandle>& objects);
  void CollectFrameList();
  void QueueStart(Component& c);
  std::vector<Ref<Behaviour>> CreatedBehavioursOfActiveObjects() const;
  void SendApplicationEvent(const char* hook, void (*call)(Component&));
  Scene* NewLoadedScene(const std::string& name);  // appended to the loaded scenes
  template <class T>
  static constexpr bool DescribedComponent = HasOwnDescription<T>&& std::is_base_of_v<Component, T>;
  template <class T>
  static const TypeInfo& LookupTypeOf() {
    if constexpr (std::is_base_of_v<Component, T>) {
      return T::StaticType();  // for a T without its own description: its nearest described base
    } else {
      return Component::StaticType();
    }
  }

  WorldSettings settings_;
  Clock clock_;
  Input input_;
  TaskScheduler tasks_;
  std::unique_ptr<Content> content_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  mutable std::vector<std::pair<const void*, void*>> foundSystems_;  // GetSystem's answers
  std::unique_ptr<ComponentLookups> lookups_;
  mutable std::vector<Component*> foundScratch_;  // FindAll's working list
  uint32_t sceneCount_ = 0;                       // loaded scenes made so far
  std::vector<std::unique_ptr<Scene>> scenes_;    // loaded scenes in load order
  std::unique_ptr<Scene> kept_, templates_;
  Scene* activeScene_ = nullptr;

  std::vector<ObjectHandle> destroyQueue_;
  std::vector<ObjectHandle> startQueue_;
  std::vector<ObjectHandle> startBatch_;  // the queue being worked through
  // The live, started behaviours, per hook (those that override it), in hierarchy order, as of
  // the start of this frame's physics steps. Kept across frames and made anew when the
  // hierarchy generation (Lifecycle::HierarchyChanged) moved on.
  std::vector<Behaviour*> physicsList_, updateList_, lateList_;
  uint64_t frameListGeneration_ = 0;
  std::string pendingSceneLoad_;
  struct AsyncLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> operation;
    std::vector<std::unique_ptr<SceneObject>> roots;
    int stage = 0;
  };
  std::vector<std::unique_ptr<AsyncLoad>> asyncLoads_;
  bool inFrame_ = false;
  bool flushing_ = false;
  bool shuttingDown_ = false;
  int busy_ = 0;  // inside a scene load, a flush or an application event (outside a frame)
  // Counts the world busy for its lifetime, so that an error escaping the work cannot leave it
  // counted.
  struct BusyScope {
    explicit BusyScope(int& n) : count(n) { ++count; }
    ~BusyScope() { --count; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    int& count;
  };
  World* previous_ = nullptr;
};

// Makes the core's own component types known to content files (every world does this).
void RegisterCoreTypes();

// Shortcuts on the current world.
SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         SceneObject* parent = nullptr);
// A copy of the component's object; returns the copy's matching component.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& original,
                                                        SceneObject* parent = nullptr);
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& original, Vector3 position,
                                                        Quaternion rotation,
                                                        SceneObject* parent = nullptr);
void Destroy(Object* object);
template <class T>
std::vector<T*> FindAll() {
  return World::Get().FindAll<T>();
}
template <class T>
T* FindFirst() {
  return World::Get().FindFirst<T>();
}

namespace detail {
// The component of `copyRoot`'s tree at the same place as `original` in `originalRoot`'s tree.
Component* MatchingComponent(const SceneObject& originalRoot, const Component& original,
                             SceneObject& copyRoot);
}  // namespace detail

template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& original, SceneObject* parent) {
  SceneObject* copy = Instantiate(original.sceneObject(), parent);
  return static_cast<T*>(detail::MatchingComponent(original.sceneObject(), original, *copy));
}
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T& original, Vector3 position,
                                                        Quaternion rotation, SceneObject* parent) {
  SceneObject* copy = Instantiate(original.sceneObject(), position, rotation, parent);
  return static_cast<T*>(detail::MatchingComponent(original.sceneObject(), original, *copy));
}

}  // namespace engine
