// A seeded stress run of the lifecycle: random edits of the world (create, copy, destroy — the
// caller and its parent included —, re-parent, activate, enable, add and remove components,
// start and stop tasks, start and kill tweens, subscribe and raise on a channel, move bodies
// through triggers, load scenes, pause the application) made from inside every kind of
// callback: hooks, task resumptions, wait conditions, tween callbacks, trigger callbacks and
// channel listeners. Every callback checks the contract it relies on when it runs, and every
// frame ends with a check of the whole world.
//
// The short run is a normal test; a long run takes its frames and seeds from the environment
// (see tests/README.md):
//   BRICKTOWN_CHAOS_FRAMES=200000 BRICKTOWN_CHAOS_SEED=7
//   build/tests/engine/core/chaos/engine_lifecycle_chaos_tests
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween_engine.h"
#include "foundation/events/event_bus.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

struct ChaosEvent : Kavel::Events::IEvent {
  int value = 0;
};

class Actor;

// Where a callback came from; the run counts them to show every kind was exercised.
enum Source {
  FROM_HOOK,
  FROM_TASK,
  FROM_CONDITION,
  FROM_TWEEN,
  FROM_TRIGGER,
  FROM_CHANNEL,
  SOURCES
};
const char* const SOURCE_NAMES[SOURCES] = {
    "hooks",           "task resumptions",  "wait conditions",
    "tween callbacks", "trigger callbacks", "channel listeners"};

// The run's state: the random source, the objects to pick from, and what was found wrong.
struct Chaos {
  std::mt19937 rng;
  World* world = nullptr;
  Kavel::Events::EventBus bus;
  std::vector<Ref<SceneObject>> objects;  // everything made by the run (some dead by now)
  std::vector<ObjectHandle> destroyedThisFrame;
  std::vector<std::string> violations;
  std::set<const Actor*> alive;  // actors constructed and not yet freed
  uint64_t operations = 0;
  uint64_t callbacks[SOURCES] = {};
  int depth = 0;   // nesting of operations inside callbacks
  int budget = 0;  // operations left in this frame
  int nextId = 0;

  explicit Chaos(uint32_t seed) : rng(seed) {}

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
  int Below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }
  float Range(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

  void Violation(std::string what) {
    if (violations.size() < 50)
      violations.push_back("frame " + std::to_string(world->clock().frameCount) + ": " + what);
    else if (violations.size() == 50)
      violations.push_back("…");
  }

  SceneObject* AnyObject() {
    for (int tries = 0; tries < 4 && !objects.empty(); ++tries)
      if (SceneObject* o =
              objects[static_cast<size_t>(Below(static_cast<int>(objects.size())))].Get())
        return o;
    return nullptr;
  }
  size_t LiveCount() const {
    size_t n = 0;
    for (auto& r : objects) n += r ? 1 : 0;
    return n;
  }
  void Prune() {
    std::erase_if(objects, [](const Ref<SceneObject>& r) { return !r; });
  }

  void Op(Actor* self);  // one random operation; `self` is the caller when there is one
};

Chaos* g_chaos = nullptr;

bool IsPhysical(const SceneObject& o);

// The probe of the run: each hook checks the state it is called in, then may edit the world.
class Actor : public Behaviour {
  ENGINE_TYPE(Actor, Behaviour)
 public:
  // The tracker is the actor a body or zone is made with: it sits with the object's own
  // collider, is never switched off on its own, and so hears every contact of that collider.
  // `serial` and `buddy` are set just before the actor's object is copied, to check that the
  // copy's references into the copied tree were remapped and the others kept.
  static void Describe(TypeBuilder<Actor>& t) {
    t.Field("tracker", &Actor::tracker)
        .Field("serial", &Actor::serial)
        .Field("buddy", &Actor::buddy);
  }
  bool tracker = false;
  int serial = 0;
  Ref<SceneObject> buddy;
  Actor() {
    if (g_chaos) g_chaos->alive.insert(this);
  }
  ~Actor() override {
    if (!g_chaos) return;
    if (created && !destroyed)
      g_chaos->Violation("an actor was freed after OnCreate without OnDestroy");
    g_chaos->alive.erase(this);
  }

  bool created = false, live = false, started = false, destroyed = false;
  int disables = 0;  // a task started before the latest OnDisable must never resume
  int lastPhase = 0;
  uint64_t phaseFrame = 0;
  // Trigger partners by collider handle: absent or OUTSIDE, INSIDE (entered), or UNSURE: it was
  // inside when this actor last went off, and its contact may have gone on (the object came
  // back on before its collider left) or ended unheard (the collider left).
  enum Contact { OUTSIDE, INSIDE, UNSURE };
  std::unordered_map<uint64_t, Contact> inside;

  void Check(bool ok, const char* hook, const char* what) {
    if (!ok)
      g_chaos->Violation(std::string(hook) + " " + what + " on \"" + sceneObject().name() + "\"");
  }
  // Per-frame hooks come in frame order: start, physics, update, tasks, tweens, late.
  void Phase(int phase, const char* hook) {
    uint64_t frame = World::Get().clock().frameCount;
    if (frame != phaseFrame) {
      phaseFrame = frame;
      lastPhase = 0;
    }
    Check(phase >= lastPhase, hook, "out of frame order");
    lastPhase = phase;
  }
  bool Runnable() const {
    return live && started && IsLive() && sceneObject().activeInHierarchy() && enabled();
  }
  void MaybeOp(Source from, double p) {
    ++g_chaos->callbacks[from];
    if (g_chaos->Chance(p)) g_chaos->Op(this);
  }

  void OnChannel(ChaosEvent&) {
    Check(live && IsLive(), "channel listener", "called while not subscribed");
    MaybeOp(FROM_CHANNEL, 0.2);
  }
  Task Work(int kind) {
    const int disablesAtStart = disables;
    for (int round = 0; round < 6; ++round) {
      switch (kind) {
        case 0:
          co_await Wait::NextFrame();
          break;
        case 1:
          co_await Wait::Seconds(g_chaos->Range(0, 0.1f));
          break;
        default:
          co_await Wait::Until([this, disablesAtStart] {
            Check(IsLive() && disables == disablesAtStart, "wait condition",
                  "asked for a behaviour that is not live");
            MaybeOp(FROM_CONDITION, 0.1);
            return g_chaos->Chance(0.5);
          });
      }
      Check(IsLive() && sceneObject().activeInHierarchy() && disables == disablesAtStart, "task",
            "resumed for a behaviour that is not live (or went off since it started)");
      Phase(3, "task");
      MaybeOp(FROM_TASK, 0.3);
    }
  }

 protected:
  void OnCreate() override {
    Check(!created && !destroyed && sceneObject().activeInHierarchy(), "OnCreate", "out of turn");
    created = true;
    MaybeOp(FROM_HOOK, 0.15);
  }
  void OnEnable() override {
    Check(created && !live && !destroyed && sceneObject().activeInHierarchy() && enabled(),
          "OnEnable", "out of turn");
    live = true;
    g_chaos->bus.Subscribe<ChaosEvent>({this, &Actor::OnChannel}, 0);
    MaybeOp(FROM_HOOK, 0.15);
  }
  void Start() override {
    Check(live && !started && !destroyed, "Start", "out of turn");
    started = true;
    Phase(0, "Start");
    MaybeOp(FROM_HOOK, 0.15);
  }
  void PhysicsUpdate() override {
    Check(Runnable(), "PhysicsUpdate", "on a behaviour that is not live");
    Phase(1, "PhysicsUpdate");
    MaybeOp(FROM_HOOK, 0.02);
  }
  void Update() override {
    Check(Runnable(), "Update", "on a behaviour that is not live");
    Phase(2, "Update");
    MaybeOp(FROM_HOOK, 0.05);
  }
  void LateUpdate() override {
    Check(Runnable(), "LateUpdate", "on a behaviour that is not live");
    Phase(5, "LateUpdate");
    MaybeOp(FROM_HOOK, 0.02);
  }
  void OnDisable() override {
    Check(live && created && !destroyed, "OnDisable", "out of turn");
    live = false;
    ++disables;
    for (auto& [peer, contact] : inside)
      if (contact == INSIDE) contact = UNSURE;
    g_chaos->bus.Unsubscribe<ChaosEvent>({this, &Actor::OnChannel});
    MaybeOp(FROM_HOOK, 0.15);
  }
  void OnDestroy() override {
    Check(created && !live && !destroyed, "OnDestroy", "out of turn");
    destroyed = true;
    MaybeOp(FROM_HOOK, 0.2);
  }
  void OnApplicationPause(bool) override {
    Check(created && !destroyed && sceneObject().activeInHierarchy(), "OnApplicationPause",
          "on a gone behaviour");
    MaybeOp(FROM_HOOK, 0.1);
  }
  void OnTriggerEnter(Collider& c) override { Trigger("OnTriggerEnter", c, 0); }
  void OnTriggerStay(Collider& c) override { Trigger("OnTriggerStay", c, 1); }
  void OnTriggerExit(Collider& c) override { Trigger("OnTriggerExit", c, 2); }

 private:
  void Trigger(const char* hook, Collider& c, int kind) {
    Check(live && IsLive(), hook, "on a behaviour that is not live");
    if (tracker) {
      Contact& in = inside[(static_cast<uint64_t>(c.handle().index) << 32) | c.handle().generation];
      if (in != UNSURE) {
        if (kind == 0)
          Check(in == OUTSIDE, hook, "for a contact that had entered already");
        else
          Check(in == INSIDE, hook, "for a contact that never entered");
      }
      in = kind == 2 ? OUTSIDE : INSIDE;
    }
    MaybeOp(FROM_TRIGGER, 0.2);
  }
};

// Bodies and zones are roots that are never re-parented, with a collider and, first, an actor.
bool IsPhysical(const SceneObject& o) {
  return o.GetComponent<Collider>() != nullptr;
}

SceneObject* NewObject(Chaos& c, SceneObject* parent) {
  auto* o = SceneObject::Create("o" + std::to_string(c.nextId++), parent);
  if (c.Chance(0.3)) o->SetActive(false);
  int actors = c.Below(3);
  for (int i = 0; i < actors; ++i) o->AddComponent<Actor>();
  c.objects.push_back(o);
  return o;
}

SceneObject* NewPhysical(Chaos& c) {
  bool zone = c.Chance(0.3);
  auto* o = SceneObject::Create((zone ? "zone" : "body") + std::to_string(c.nextId++));
  o->transform().SetPosition({c.Range(-6, 6), 0, 0});
  o->AddComponent<Actor>()->tracker = true;
  if (!zone) o->AddComponent<RigidBody>()->SetKinematic(true);
  auto* box = o->AddComponent<BoxCollider>();
  box->SetSize(zone ? Vector3{2, 2, 2} : Vector3{0.5f, 0.5f, 0.5f});
  box->SetTrigger(zone);
  c.objects.push_back(o);
  return o;
}

size_t SubtreeSize(SceneObject& o) {
  size_t n = 0;
  o.ForEachInHierarchy([&](SceneObject&) { ++n; });
  return n;
}

void Destroying(Chaos& c, Object* what) {
  if (!what) return;
  c.destroyedThisFrame.push_back(what->handle());
  Destroy(what);
}

// Copies `original` after pointing its actors at random objects, some inside the copied tree.
void Copy(Chaos& c, SceneObject& original, SceneObject* parent) {
  struct Expected {
    bool inside;
    SceneObject* buddy;
  };
  std::unordered_map<int, Expected> expected;
  std::vector<SceneObject*> inTree;
  original.ForEachInHierarchy([&](SceneObject& o) { inTree.push_back(&o); });
  original.ForEachInHierarchy([&](SceneObject& o) {
    for (Actor* a : o.GetComponents<Actor>()) {
      a->serial = ++c.nextId;
      SceneObject* b = c.Chance(0.5)
                           ? inTree[static_cast<size_t>(c.Below(static_cast<int>(inTree.size())))]
                           : c.AnyObject();
      a->buddy = b;
      expected[a->serial] = {b && b->IsChildOf(original), b};
    }
  });
  SceneObject* copy = Instantiate(original, parent);
  c.objects.push_back(copy);
  copy->ForEachInHierarchy([&](SceneObject& o) {
    for (Actor* a : o.GetComponents<Actor>()) {
      auto it = expected.find(a->serial);
      if (it == expected.end()) continue;  // added by a hook of the copy
      SceneObject* b = a->buddy.Get();
      bool ok = it->second.inside ? (b && b != it->second.buddy && b->IsChildOf(*copy))
                                  : b == it->second.buddy;
      if (!ok)
        c.Violation(
            "a copy's reference was not remapped into the copy (or an outside one changed)");
    }
  });
}

void Chaos::Op(Actor* self) {
  if (depth > 3 || budget <= 0) return;
  --budget;
  ++depth;
  ++operations;
  const bool crowded = objects.size() > 600 || LiveCount() > 250;
  SceneObject* target = AnyObject();
  SceneObject* mine = self ? &self->sceneObject() : nullptr;
  switch (Below(18)) {
    case 0:
      if (!crowded) NewObject(*this, Chance(0.5) ? target : nullptr);
      break;
    case 1:
      if (!crowded && Chance(0.3)) NewPhysical(*this);
      break;
    case 2:  // a copy, with references inside it remapped; bodies and zones stay roots
      if (!crowded && target && SubtreeSize(*target) < 20) {
        SceneObject* parent = IsPhysical(*target) ? nullptr : AnyObject();
        if (parent && (IsPhysical(*parent) || parent->IsChildOf(*target))) parent = nullptr;
        engine::Copy(*this, *target, parent);
      }
      break;
    case 3:
      Destroying(*this, target);
      break;
    case 4:  // the caller itself, or its parent
      if (mine) Destroying(*this, Chance(0.5) || !mine->parent() ? mine : mine->parent());
      break;
    case 5:
      if (self)
        Destroying(*this, Chance(0.5) ? static_cast<Object*>(self)
                          : target    ? target->GetComponent<Actor>()
                                      : nullptr);
      break;
    case 6:
      if (target && !IsPhysical(*target)) {
        SceneObject* parent = Chance(0.3) ? nullptr : AnyObject();
        target->SetParent(parent, Chance(0.5));
      }
      break;
    case 7:
      if (target) target->SetActive(!target->activeSelf());
      break;
    case 8:
      if (target) {
        auto actors = target->GetComponents<Actor>();
        if (!actors.empty()) {
          Actor* a = actors[static_cast<size_t>(Below(static_cast<int>(actors.size())))];
          if (!a->tracker) a->SetEnabled(!a->enabled());
        }
        if (auto* col = target->GetComponent<Collider>(); col && Chance(0.5))
          col->SetEnabled(!col->enabled());
      }
      break;
    case 9:
      if (target && !crowded) target->AddComponent<Actor>();
      break;
    case 10: {
      Actor* a = self && Chance(0.5) ? self : target ? target->GetComponent<Actor>() : nullptr;
      if (a && a->IsLive()) {
        TaskHandle h = a->StartTask(a->Work(Below(3)));
        if (h && Chance(0.2)) a->StopTask(h);
      } else if (a && Chance(0.3)) {
        a->StopAllTasks();
      }
      break;
    }
    case 11:
      if (target) {
        Ref<SceneObject> ref = target;
        auto onTarget = [this, ref](const char* what) {
          return [this, ref, what] {
            if (!ref) Violation(std::string("tween ") + what + " ran for a destroyed target");
            ++callbacks[FROM_TWEEN];
            if (Chance(0.2)) Op(nullptr);
          };
        };
        Tween t = tween::Move(target->transform(), {Range(-6, 6), 0, 0}, Range(0, 0.2f));
        t.WhenCompleted(onTarget("WhenCompleted")).WhenKilled(onTarget("WhenKilled"));
        if (Chance(0.3)) t.WhenUpdated(onTarget("WhenUpdated"));
        if (auto* a = target->GetComponent<Actor>(); a && Chance(0.5)) {
          Ref<Actor> owner = a;
          tween::Float(0, 1, Range(0, 0.2f),
                       [this, owner](float) {
                         if (!owner)
                           Violation("a bound value tween wrote after its owner was destroyed");
                       })
              .BindTo(a)
              .WhenKilled([this, owner] {
                if (!owner) Violation("WhenKilled ran for a tween whose owner was destroyed");
              });
        }
      }
      break;
    case 12:
      if (target) tween::KillAllOf(target, Chance(0.5));
      break;
    case 13:
      bus.Raise(ChaosEvent{{}, Below(100)});
      break;
    case 14:  // bodies move through the zones
      if (target && target->GetComponent<RigidBody>())
        target->transform().SetPosition({Range(-6, 6), 0, 0});
      break;
    case 15:
      if (target && Chance(0.2)) target->KeepAcrossSceneLoads();
      break;
    case 16:
      if (Chance(0.01)) world->LoadScene("Empty");
      break;
    case 17:
      if (target) target->SetSiblingIndex(Below(4));
      break;
  }
  --depth;
}

// After each frame: what was destroyed during it is gone, what is alive is consistent.
void CheckWorld(Chaos& c) {
  for (auto h : c.destroyedThisFrame)
    if (Object::Resolve(h)) c.Violation("an object destroyed during the frame outlived it");
  c.destroyedThisFrame.clear();
  for (const Actor* a : c.alive) {
    if (a->destroyed) {
      const SceneObject& o = a->sceneObject();
      std::string chain;
      for (const SceneObject* p = &o; p; p = p->parent())
        chain += p->name() + (p->IsClosing() ? "[c]" : "") +
                 (p->IsMarkedForDestruction() ? "[m]" : "") + "<";
      c.Violation("an actor lived on after its OnDestroy: " + chain + " scene " +
                  (o.scene() ? o.scene()->name() : "none") + (a->IsClosing() ? " closing" : "") +
                  (a->IsMarkedForDestruction() ? " marked" : ""));
    }
    if (a->live != a->IsLive())
      c.Violation("an actor's OnEnable/OnDisable pairing disagrees with the engine");
    if (a->IsLive() && !a->sceneObject().activeInHierarchy())
      c.Violation("a live actor on an inactive object");
  }
}

struct RunResult {
  uint64_t frames = 0, operations = 0;
  uint64_t callbacks[SOURCES] = {};
  std::vector<std::string> violations;
};

RunResult RunChaos(uint32_t seed, int frames) {
  Chaos chaos(seed);
  g_chaos = &chaos;
  RunResult result;
  {
    WorldSettings settings = testing::TestWorld::DefaultSettings();
    settings.contentRoot = TEST_CONTENT_DIR;
    testing::TestWorld w(settings);
    chaos.world = &w.world;
    for (int i = 0; i < 6; ++i) NewPhysical(chaos);
    for (int i = 0; i < 30; ++i) NewObject(chaos, nullptr);
    for (int f = 0; f < frames; ++f) {
      // Between frames: the driver's own edits, sometimes an application event or a flush.
      chaos.budget = 40;
      for (int k = 0; k < 6; ++k) chaos.Op(nullptr);
      if (chaos.Chance(0.01)) w.world.SendApplicationPause(chaos.Chance(0.5));
      if (chaos.Chance(0.01)) w.world.FlushDestroyed();
      if (chaos.LiveCount() < 10)
        for (int i = 0; i < 10; ++i)
          chaos.Chance(0.3) ? (void)NewPhysical(chaos) : (void)NewObject(chaos, nullptr);
      chaos.budget = 120;
      w.Frame();
      CheckWorld(chaos);
      if (f % 64 == 0) chaos.Prune();
      w.log.Clear();
    }
    result.frames = static_cast<uint64_t>(frames);
  }
  // The world is gone: every actor it made got its OnDestroy (checked as each was freed).
  if (!chaos.alive.empty()) chaos.Violation("actors outlived their world");
  result.operations = chaos.operations;
  for (int i = 0; i < SOURCES; ++i) result.callbacks[i] = chaos.callbacks[i];
  result.violations = chaos.violations;
  g_chaos = nullptr;
  return result;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

TEST(LifecycleChaos, SeededRunsKeepEveryContract) {
  Actor::StaticType();
  const int frames = EnvInt("BRICKTOWN_CHAOS_FRAMES", 4000);
  const int seed = EnvInt("BRICKTOWN_CHAOS_SEED", 0);
  const int seeds = EnvInt("BRICKTOWN_CHAOS_SEEDS", seed ? 1 : 4);
  for (int s = 0; s < seeds; ++s) {
    const uint32_t runSeed = static_cast<uint32_t>(seed ? seed + s : 1 + s);
    RunResult r = RunChaos(runSeed, frames);
    std::string found;
    for (auto& v : r.violations) found += "\n  " + v;
    EXPECT_TRUE(r.violations.empty()) << "seed " << runSeed << ":" << found;
    std::string kinds;
    for (int i = 0; i < SOURCES; ++i)
      kinds += ", " + std::to_string(r.callbacks[i]) + " " + SOURCE_NAMES[i];
    std::printf("chaos seed %u: %llu frames, %llu operations%s, %zu violations\n", runSeed,
                static_cast<unsigned long long>(r.frames),
                static_cast<unsigned long long>(r.operations), kinds.c_str(), r.violations.size());
  }
}

}  // namespace
}  // namespace engine
