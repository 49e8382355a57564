// The lifecycle hooks: creation, enabling and disabling as objects are switched on and off, and
// tearing down what is destroyed.

#include <span>
#include <string>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

// ---- lifecycle --------------------------------------------------------------------------------

void Lifecycle::Call(Component& c, const char* hook, void (*call)(Component&)) {
  ++hookDepth_;
  try {
    call(c);
  } catch (const std::exception& e) {
    Log::Error(std::string(hook) + " of " + c.Type().name() + " on \"" + c.sceneObject().name() +
               "\" failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(hook) + " of " + c.Type().name() + " on \"" + c.sceneObject().name() +
               "\" failed: an unknown error");
  }
  --hookDepth_;
}

bool Lifecycle::HeldBack(const Component& c) {
  const SceneObject& o = *c.owner_;
  return !c.created_ && o.scene_ && o.scene_->IsClosing();
}

void Lifecycle::Refresh(Component& c) {
  SceneObject& o = *c.owner_;
  // A component whose teardown has begun keeps its hooks closed, whatever its flags say now.
  if (c.closing_ || o.closing_) return;
  // One that would be created now, under a root of a closing scene whose teardown has not
  // reached it yet, would be torn down moments later: it never starts.
  if (HeldBack(c)) {
    if (o.activeInHierarchy() && &c != o.transform_)
      Log::Warning("\"" + o.name() + "\" is in the scene \"" + o.scene_->name() +
                   "\", which is closing: its " + c.Type().name() +
                   " never runs and goes with the scene");
    return;
  }
  if (o.activeInHierarchy() && !c.created_) {
    c.created_ = true;
    c.creating_ = true;
    Call(c, "OnCreate", [](Component& x) { x.OnCreate(); });
    c.creating_ = false;
  }
  bool shouldLive = c.created_ && o.activeInHierarchy() && c.IsEnabledSelf();
  // Switched on again in a closing scene, it would be switched off moments later: it stays off.
  if (shouldLive && !c.enableCalled_ && !(o.scene_ && o.scene_->IsClosing())) {
    c.enableCalled_ = true;
    ++c.timesLive_;
    HierarchyChanged();
    if (!c.started_ && World::Current()) World::Current()->QueueStart(c);
    Call(c, "OnEnable", [](Component& x) { x.OnEnable(); });
  } else if (!shouldLive && c.enableCalled_) {
    Disable(c);
  } else if (!shouldLive && c.IsBehaviour()) {
    // Tasks started in OnCreate belong to a behaviour that was about to go live; when it did
    // not (its OnCreate deactivated it), they stop like the tasks of a deactivated one.
    static_cast<Behaviour&>(c).StopAllTasks();
  }
}

void Lifecycle::Disable(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  HierarchyChanged();
  if (c.IsBehaviour()) static_cast<Behaviour&>(c).StopAllTasks();
  Call(c, "OnDisable", [](Component& x) { x.OnDisable(); });
}

void Lifecycle::UpdateActivation(SceneObject& root) {
  SceneObject* roots[] = {&root};
  UpdateActivation(roots);
}

namespace {
// Working lists of UpdateActivation, one set per nesting level (a hook may activate objects in
// turn), kept so that switching objects on and off allocates nothing once they have grown.
struct ActivationLists {
  std::vector<SceneObject*> changed;
  std::vector<ObjectHandle> handles;
  std::vector<Component*> comps;
};
std::vector<std::unique_ptr<ActivationLists>> g_activationLists;
size_t g_activationDepth = 0;
}  // namespace

void Lifecycle::UpdateActivation(std::span<SceneObject* const> roots) {
  if (g_activationDepth == g_activationLists.size())
    g_activationLists.push_back(std::make_unique<ActivationLists>());
  ActivationLists& lists = *g_activationLists[g_activationDepth];
  struct Nesting {
    Nesting() { ++g_activationDepth; }
    ~Nesting() { --g_activationDepth; }
  } nesting;
  // Every flag first, so that a hook sees all of the newly active objects (a scene's creation
  // steps can find each other), then the hooks in hierarchy order.
  std::vector<SceneObject*>& changed = lists.changed;
  changed.clear();
  for (auto* root : roots) root->ComputeActive(changed, true);
  if (changed.empty()) return;
  // A hook may re-parent or detach what comes later, so each object is looked up again.
  std::vector<ObjectHandle>& handles = lists.handles;
  handles.clear();
  for (auto* o : changed) handles.push_back(o->handle());
  std::vector<Component*>& comps = lists.comps;
  for (auto h : handles) {
    auto* o = static_cast<SceneObject*>(Object::Resolve(h));
    if (!o) continue;
    comps.clear();
    for (auto& c : o->components_) comps.push_back(c.get());
    for (auto* c : comps) Refresh(*c);
  }
}

void Lifecycle::CreateHeldBack(SceneObject& root) {
  std::vector<ObjectHandle> held;
  root.ForEachInHierarchy(
      [&](SceneObject& o) {
        for (auto& c : o.components_)
          if (!c->created_) {
            held.push_back(o.handle());
            break;
          }
      },
      false);
  // A hook may re-parent or deactivate what comes later, so each object is looked up again.
  std::vector<Component*> comps;
  for (auto h : held) {
    auto* o = static_cast<SceneObject*>(Object::Resolve(h));
    if (!o) continue;
    comps.clear();
    for (auto& c : o->components_) comps.push_back(c.get());
    for (auto* c : comps) Refresh(*c);
  }
}

void Lifecycle::TearDown(Component& c) {
  c.closing_ = true;
  ComponentLookups::Remove(c);
  Disable(c);
  if (c.created_) {
    c.created_ = false;
    Call(c, "OnDestroy", [](Component& x) { x.OnDestroy(); });
  }
  if (c.IsBehaviour()) static_cast<Behaviour&>(c).StopAllTasks();
}

void Lifecycle::TearDown(SceneObject& root) {
  // The whole subtree closes before any hook runs: from here on nothing can join it with hooks,
  // leave it, or come back to life, so the set collected now is the set that needs hooks.
  std::vector<SceneObject*> all;
  root.ForEachInHierarchy([&](SceneObject& o) {
    o.closing_ = true;
    ComponentLookups::SyncObject(o);  // look-ups no longer find it
    all.push_back(&o);
  });
  HierarchyChanged();
  // Objects of a closing subtree are not freed while it is torn down (the world frees them
  // afterwards), so the pointers stay good; components are only ever appended meanwhile.
  std::vector<Component*> comps;
  for (auto* o : all) {
    comps.clear();
    for (auto& c : o->components_) comps.push_back(c.get());
    for (auto* c : comps) Disable(*c);
  }
  for (auto* o : all) {
    comps.clear();
    for (auto& c : o->components_) comps.push_back(c.get());
    for (auto* c : comps) TearDown(*c);
  }
}

void Lifecycle::JoinClosing(SceneObject& object, const std::string& where) {
  bool wasCreated = false;
  object.ForEachInHierarchy([&](SceneObject& o) {
    for (auto& c : o.components_) wasCreated |= c->created_;
  });
  Log::Warning("\"" + object.name() + "\" joined " + where +
               " while it is being torn down: it goes with it" +
               (wasCreated ? " (its hooks close now)" : " and never runs"));
  TearDown(object);
}

}  // namespace engine
