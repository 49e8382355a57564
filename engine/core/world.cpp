#include "engine/core/world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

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

World* World::Current() {
  return g_current;
}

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
    if (auto* o = static_cast<SceneObject*>(Object::Resolve(h));
        o && o->scene_ == &scene && !o->parent_)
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

void World::Step() {
  Step(settings_.fixedFrameTime);
}

void World::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

void World::StepSeconds(float gameSeconds) {
  // Inside a frame every step is skipped, so the clock would never reach the end.
  if (!ENGINE_CHECK(!inFrame_,
                    "World::StepSeconds was called from inside a frame; nothing is stepped"))
    return;
  double end = clock_.gameTime + gameSeconds - 1e-9;
  while (clock_.gameTime < end) Step();
}

void World::Step(float elapsedRealTime) {
  // A frame stepped from inside a frame's hooks would run every hook re-entrantly.
  if (!ENGINE_CHECK(!inFrame_, "World::Step was called from inside a frame; that step is skipped"))
    return;
  // Whatever escapes the frame leaves the world between frames, ready for the next step.
  struct FrameScope {
    World& world;
    World* previous;
    explicit FrameScope(World& w) : world(w), previous(g_current) {
      world.inFrame_ = true;
      g_current = &world;
    }
    ~FrameScope() {
      world.clock_.inPhysicsStep = false;
      world.inFrame_ = false;
      g_current = previous;
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
  } frame(*this);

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
      if (b->enableCalled_)
        Lifecycle::Call(*b, "PhysicsUpdate",
                        [](Component& x) { static_cast<Behaviour&>(x).PhysicsUpdate(); });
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
      Lifecycle::Call(*b, "LateUpdate",
                      [](Component& x) { static_cast<Behaviour&>(x).LateUpdate(); });

  timings.scripts += SecondsSince(mark);

  // 9. render
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnRender();
  timings.render = SecondsSince(mark);

  // 10. destruction, then scene loads asked for during the frame, then destruction again: what
  // the unload's hooks, the new scene's OnCreate/OnEnable or an operation's completed callback
  // destroyed goes with this frame too
  DestroyQueued();
  AdvanceSceneLoads();
  std::exception_ptr failedLoad;  // the caller's to see, once the frame is finished
  if (!pendingSceneLoad_.empty()) {
    std::string name;
    name.swap(pendingSceneLoad_);
    try {
      PerformSceneLoad(name);
    } catch (...) {
      failedLoad = std::current_exception();
    }
  }
  DestroyQueued();
  timings.cleanup = SecondsSince(mark);
  timings.total = std::chrono::duration<double>(mark - frameStart).count();
  clock_.lastFrameTimings = timings;
  if (failedLoad) std::rethrow_exception(failedLoad);
}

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
  {
    BusyScope busy(busy_);
    for (auto& ref : all) {
      Behaviour* b = ref.Get();
      if (!b || !b->IsCreated() || b->IsClosing() || !b->sceneObject().activeInHierarchy())
        continue;
      Lifecycle::Call(*b, hook, call);
    }
  }
  RunPendingSceneLoad();
}

void World::SendApplicationPause(bool paused) {
  if (paused)
    SendApplicationEvent("OnApplicationPause",
                         [](Component& x) { static_cast<Behaviour&>(x).OnApplicationPause(true); });
  else
    SendApplicationEvent("OnApplicationPause", [](Component& x) {
      static_cast<Behaviour&>(x).OnApplicationPause(false);
    });
}

void World::SendApplicationQuit() {
  SendApplicationEvent("OnApplicationQuit",
                       [](Component& x) { static_cast<Behaviour&>(x).OnApplicationQuit(); });
}

}  // namespace engine
