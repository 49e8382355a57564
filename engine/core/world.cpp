#include "engine/core/world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/touch_input.h"
#include "engine/math/check.h"

namespace engine {
namespace {
World* g_current = nullptr;

using SteadyClock = std::chrono::steady_clock;
double SecondsSince(SteadyClock::time_point& mark) {
  auto now = SteadyClock::now();
  double s = std::chrono::duration<double>(now - mark).count();
  mark = now;
  return s;
}
}  // namespace

// ---- lifecycle --------------------------------------------------------------------------------

void Lifecycle::Call(Component& c, const char* hook, void (*call)(Component&)) {
  ++hookDepth_;
  try {
    call(c);
  } catch (const std::exception& e) {
    Log::Error(std::string(hook) + " of " + c.Type().name() + " on \"" + c.sceneObject().name() +
               "\" failed: " + e.what());
  }
  --hookDepth_;
}

void Lifecycle::Refresh(Component& c) {
  SceneObject& o = *c.owner_;
  // A component whose teardown has begun keeps its hooks closed, whatever its flags say now.
  if (c.closing_ || o.closing_) return;
  if (o.activeInHierarchy() && !c.created_) {
    c.created_ = true;
    c.creating_ = true;
    Call(c, "OnCreate", [](Component& x) { x.OnCreate(); });
    c.creating_ = false;
  }
  bool shouldLive = c.created_ && o.activeInHierarchy() && c.IsEnabledSelf();
  if (shouldLive && !c.enableCalled_) {
    c.enableCalled_ = true;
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
  if (g_activationDepth == g_activationLists.size()) g_activationLists.push_back(std::make_unique<ActivationLists>());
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

// ---- the world --------------------------------------------------------------------------------

void RegisterCoreTypes() {
  SceneObject::StaticType();
  Transform::StaticType();
  TouchInput::StaticType();
}

World::World(WorldSettings settings) : settings_(std::move(settings)) {
  RegisterCoreTypes();
  previous_ = g_current;
  g_current = this;
  lookups_ = std::make_unique<ComponentLookups>();
  kept_ = std::make_unique<Scene>("KeptAcrossSceneLoads", Scene::Kind::Kept);
  kept_->lookups_ = lookups_.get();
  kept_->order_ = UINT32_MAX;  // after every loaded scene
  templates_ = std::make_unique<Scene>("Templates", Scene::Kind::Templates);
  activeScene_ = NewLoadedScene("Untitled");
  content_ = std::make_unique<Content>(
      *this, settings_.contentRoot.empty() ? Content::DefaultRoot() : settings_.contentRoot);
  if (settings_.seedRandom) Random::Seed(settings_.seed);
}

World::~World() {
  // Scenes go first, while systems (physics) still exist for their components to leave. Every
  // scene closes before any hook runs, so an object a hook makes or moves meanwhile closes too.
  shuttingDown_ = true;
  ++busy_;
  std::vector<Scene*> closing = liveScenes();
  for (Scene* s : closing) s->closing_ = true;
  for (Scene* s : closing) TearDownRoots(*s);
  scenes_.clear();
  kept_.reset();
  templates_.reset();
  content_.reset();
  systems_.clear();
  lookups_.reset();  // last: a system's teardown may still look things up
  g_current = previous_;
}

World* World::Current() { return g_current; }

World& World::Get() {
  if (!g_current) {
    std::fprintf(stderr, "engine: no world exists; create an engine::World first\n");
    std::abort();
  }
  return *g_current;
}

Scene* World::NewLoadedScene(const std::string& name) {
  scenes_.push_back(std::make_unique<Scene>(name, Scene::Kind::Loaded));
  Scene* s = scenes_.back().get();
  s->lookups_ = lookups_.get();
  s->order_ = ++sceneCount_;
  return s;
}

std::vector<Scene*> World::liveScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  out.push_back(kept_.get());
  return out;
}

Scene* World::FindScene(const std::string& name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

void World::TearDownRoots(Scene& scene) {
  std::vector<ObjectHandle> roots;
  roots.reserve(scene.roots_.size());
  for (auto& r : scene.roots_) roots.push_back(r->handle());
  // A hook may move a root that comes later elsewhere: under another root (whose teardown takes
  // it along) or into the kept scene (where it lives on).
  for (auto h : roots)
    if (auto* o = static_cast<SceneObject*>(Object::Resolve(h)); o && o->scene_ == &scene && !o->parent_)
      Lifecycle::TearDown(*o);
}

void World::QueueStart(Component& c) {
  if (c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(c.handle());
}

void World::CollectFrameList() {
  frameListGeneration_ = Lifecycle::HierarchyGeneration();
  physicsList_.clear();
  updateList_.clear();
  lateList_.clear();
  // The live scenes (loaded ones in load order, then the kept one), walked without a list.
  for (size_t i = 0; i <= scenes_.size(); ++i)
    for (auto& root : (i < scenes_.size() ? scenes_[i] : kept_)->roots_)
      root->ForEachInHierarchy(
          [&](SceneObject& o) {
            for (auto& c : o.components_)
              if (c->started_ && c->enableCalled_)
                if (c->IsBehaviour()) {
                  auto* b = static_cast<Behaviour*>(c.get());
                  if (!(b->unusedHooks_ & Behaviour::PHYSICS_UPDATE)) physicsList_.push_back(b);
                  if (!(b->unusedHooks_ & Behaviour::UPDATE)) updateList_.push_back(b);
                  if (!(b->unusedHooks_ & Behaviour::LATE_UPDATE)) lateList_.push_back(b);
                }
          },
          false);
}

void World::Step() { Step(settings_.fixedFrameTime); }

void World::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

void World::StepSeconds(float gameSeconds) {
  // Inside a frame every step is skipped, so the clock would never reach the end.
  if (!ENGINE_CHECK(!inFrame_, "World::StepSeconds was called from inside a frame; nothing is stepped"))
    return;
  double end = clock_.gameTime + gameSeconds - 1e-9;
  while (clock_.gameTime < end) Step();
}

void World::Step(float elapsedRealTime) {
  // A frame stepped from inside a frame's hooks would run every hook re-entrantly.
  if (!ENGINE_CHECK(!inFrame_, "World::Step was called from inside a frame; that step is skipped"))
    return;
  inFrame_ = true;
  World* previous = g_current;
  g_current = this;

  FrameTimings timings;
  const auto frameStart = SteadyClock::now();
  auto mark = frameStart;

  // 1. input, 2. time
  clock_.unscaledFrameTime = std::min(elapsedRealTime, clock_.maxFrameTime);
  clock_.frameTime = clock_.unscaledFrameTime * clock_.timeScale;
  clock_.realTime += elapsedRealTime;
  clock_.gameTime += clock_.frameTime;
  ++clock_.frameCount;
  input_.BeginFrame(clock_.frameTime);
  timings.input = SecondsSince(mark);

  // 3. pending starts; components that become live during this step start next frame
  std::vector<ObjectHandle>& starts = startBatch_;  // kept, so a frame allocates nothing here
  starts.clear();
  starts.swap(startQueue_);
  for (auto h : starts) {
    auto* c = static_cast<Component*>(Object::Resolve(h));
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->enableCalled_) continue;
    c->started_ = true;
    Lifecycle::HierarchyChanged();
    Lifecycle::Call(*c, "Start", [](Component& x) { x.Start(); });
  }
  if (frameListGeneration_ != Lifecycle::HierarchyGeneration()) CollectFrameList();
  timings.scripts += SecondsSince(mark);

  // 4. physics steps
  const float step = clock_.physicsStep;
  while (clock_.physicsTime + step <= clock_.gameTime + 1e-9) {
    clock_.physicsTime += step;
    clock_.inPhysicsStep = true;
    for (auto* b : physicsList_)
      if (b->enableCalled_) Lifecycle::Call(*b, "PhysicsUpdate", [](Component& x) {
          static_cast<Behaviour&>(x).PhysicsUpdate();
        });
    timings.scripts += SecondsSince(mark);
    // By index: a system may be made during another's step (the first tween of a run, started
    // from a trigger callback), which grows the list.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnPhysicsStep(step);
    timings.physics += SecondsSince(mark);
    clock_.inPhysicsStep = false;
  }
  timings.scripts += SecondsSince(mark);

  // 5. update
  for (auto* b : updateList_)
    if (b->enableCalled_)
      Lifecycle::Call(*b, "Update", [](Component& x) { static_cast<Behaviour&>(x).Update(); });

  // 6. tasks, 7. tweens
  tasks_.ResumeDue(clock_.frameCount, clock_.gameTime, clock_.realTime);
  timings.scripts += SecondsSince(mark);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnTweens(clock_.frameTime);
  timings.tweens = SecondsSince(mark);

  // 8. late update
  for (auto* b : lateList_)
    if (b->enableCalled_)
      Lifecycle::Call(*b, "LateUpdate", [](Component& x) { static_cast<Behaviour&>(x).LateUpdate(); });

  timings.scripts += SecondsSince(mark);

  // 9. render
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnRender();
  timings.render = SecondsSince(mark);

  // 10. destruction, then scene loads asked for during the frame
  DestroyQueued();
  AdvanceSceneLoads();
  if (!pendingSceneLoad_.empty()) {
    std::string name;
    name.swap(pendingSceneLoad_);
    PerformSceneLoad(name);
    DestroyQueued();  // what the unload's hooks destroyed goes with this frame too
  }
  timings.cleanup = SecondsSince(mark);
  timings.total = std::chrono::duration<double>(mark - frameStart).count();
  clock_.lastFrameTimings = timings;
  inFrame_ = false;
  g_current = previous;
}

// ---- destruction ------------------------------------------------------------------------------

void World::Destroy(Object* object) {
  if (!object) return;
  if (auto* o = Cast<SceneObject>(object)) {
    // Only the object itself is marked: its children go with it if they are still below it when
    // the frame ends, and one moved out before then lives on.
    if (o->markedForDestruction_ || o->closing_) return;
    o->markedForDestruction_ = true;
    destroyQueue_.push_back(o->handle());
    return;
  }
  if (auto* c = Cast<Component>(object)) {
    if (Cast<Transform>(c)) {
      Log::Error("Destroy: a transform cannot be destroyed on its own; destroy its object instead (\"" +
                 c->sceneObject().name() + "\")");
      return;
    }
    if (c->markedForDestruction_ || c->IsClosing()) return;
    c->markedForDestruction_ = true;
    destroyQueue_.push_back(c->handle());
    return;
  }
  Log::Error("Destroy: " + object->Type().name() + " \"" + object->name() +
             "\" is neither a scene object nor a component");
}

void World::FlushDestroyed() {
  if (inFrame_ || Lifecycle::InHook()) {
    Log::Warning("FlushDestroyed inside a frame or a hook does nothing: destruction happens at the frame's end");
    return;
  }
  DestroyQueued();
  RunPendingSceneLoad();
}

void World::DestroyQueued() {
  if (flushing_) return;  // asked from a hook of this very flush, which goes on until the queue is empty
  flushing_ = true;
  ++busy_;
  std::vector<ObjectHandle> batch, tornDown;
  while (!destroyQueue_.empty()) {
    batch.clear();
    batch.swap(destroyQueue_);
    tornDown.clear();
    for (auto h : batch) {
      Object* obj = Object::Resolve(h);
      if (!obj) continue;  // went with a parent destroyed earlier
      if (auto* o = Cast<SceneObject>(obj)) {
        if (o->closing_) continue;  // torn down already, with an ancestor destroyed in this batch
        Lifecycle::TearDown(*o);
        tornDown.push_back(h);
      } else {
        auto* c = static_cast<Component*>(obj);
        if (c->IsClosing()) continue;
        Lifecycle::TearDown(*c);
        auto& list = c->owner_->components_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
        if (it == list.end()) continue;
        std::unique_ptr<Component> dying = std::move(*it);
        list.erase(it);
        Lifecycle::HierarchyChanged();
      }
    }
    FreeTornDown(tornDown);
  }
  --busy_;
  flushing_ = false;
}

// Takes the torn-down objects out of their parents' and scenes' lists, each list compacted once,
// so destroying many siblings costs one pass over their list rather than one search each.
void World::FreeTornDown(const std::vector<ObjectHandle>& objects) {
  if (objects.empty()) return;
  for (auto h : objects)
    if (auto* o = static_cast<SceneObject*>(Object::Resolve(h))) o->freeing_ = true;
  std::vector<std::unique_ptr<SceneObject>> dying;
  for (auto h : objects) {
    auto* o = static_cast<SceneObject*>(Object::Resolve(h));
    if (!o) continue;  // freed with its list's owner, or with an earlier compaction
    if (!o->parent_ && !o->scene_) continue;
    auto& list = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->freeing_) dying.push_back(std::move(list[i]));
      else list[kept++] = std::move(list[i]);
    }
    list.resize(kept);
    Lifecycle::HierarchyChanged();
    // The list is whole again before any destructor runs.
    dying.clear();
  }
}

void Destroy(Object* object) { World::Get().Destroy(object); }

// ---- application events -----------------------------------------------------------------------

std::vector<Ref<Behaviour>> World::CreatedBehavioursOfActiveObjects() const {
  std::vector<Ref<Behaviour>> all;
  for (auto* b : FindAll<Behaviour>())
    if (b->IsCreated()) all.push_back(b);
  return all;
}

// The behaviours are listed first and each one is looked up again before its call: an earlier
// handler may have destroyed, deactivated or replaced what comes later. A scene load asked for
// by a handler happens once every handler has run.
void World::SendApplicationEvent(const char* hook, void (*call)(Component&)) {
  auto all = CreatedBehavioursOfActiveObjects();
  ++busy_;
  for (auto& ref : all) {
    Behaviour* b = ref.Get();
    if (!b || !b->IsCreated() || b->IsClosing() || !b->sceneObject().activeInHierarchy()) continue;
    Lifecycle::Call(*b, hook, call);
  }
  --busy_;
  RunPendingSceneLoad();
}

void World::SendApplicationPause(bool paused) {
  if (paused)
    SendApplicationEvent("OnApplicationPause",
                         [](Component& x) { static_cast<Behaviour&>(x).OnApplicationPause(true); });
  else
    SendApplicationEvent("OnApplicationPause",
                         [](Component& x) { static_cast<Behaviour&>(x).OnApplicationPause(false); });
}

void World::SendApplicationQuit() {
  SendApplicationEvent("OnApplicationQuit",
                       [](Component& x) { static_cast<Behaviour&>(x).OnApplicationQuit(); });
}

}  // namespace engine
