#pragma once
// The lifecycle chaos run's shared pieces: the run's state, the probe behaviour that checks each
// callback it gets (chaos_actor.cpp), and the random operations (chaos_ops.cpp, chaos_bodies.cpp)
// that the probe, the tweens, the loads and the driver call.

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "foundation/events/event_bus.h"

namespace engine::chaos {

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
  FROM_LOAD,
  SOURCES
};
inline const char* const SOURCE_NAMES[SOURCES] = {
    "hooks",           "task resumptions",  "wait conditions",
    "tween callbacks", "trigger callbacks", "channel listeners",
    "load callbacks"};

// What an object is for, told by its name (copies keep their original's name): plain objects
// are re-parented freely among plain objects and rigs; a rig holds bodies and zones; a body has
// a rigid body and colliders, some on its parts (children with one collider each); a zone is one
// trigger collider. Bodies and zones are never re-parented, and nothing plain goes under them.
enum class Role { Plain, Rig, Body, Part, Zone };
Role RoleOf(const SceneObject& o);

// An asynchronous scene load asked for by the run, and how often its callback ran.
struct PendingLoad {
  std::shared_ptr<AsyncOperation> operation;
  uint64_t frame = 0;
  std::shared_ptr<int> completions;
};

// The run's state: the random source, the objects to pick from, and what was found wrong.
struct Chaos {
  uint32_t seed;
  std::mt19937 rng;
  World* world = nullptr;
  Kavel::Events::EventBus bus;
  std::vector<Ref<SceneObject>> objects;   // everything made or loaded (some dead by now)
  std::vector<Ref<SceneObject>> physical;  // the rigs, bodies, parts and zones among them
  std::unordered_set<uint64_t> known;      // the handles listed
  // While a copy is made its own hooks could pick its objects and move them out of it before
  // its references are checked: what they make known waits until the copy was checked.
  int copying = 0;
  std::vector<Ref<SceneObject>> knownLater;
  std::vector<ObjectHandle> destroyedThisFrame;
  std::vector<Tween> tweens;  // handles for control calls (many dead by now)
  std::vector<PendingLoad> loads;
  std::vector<std::string> violations;  // the first three of each kind
  struct Kind {
    uint64_t firstFrame = 0;
    uint64_t count = 0;
  };
  std::map<std::string, Kind> kinds;  // each kind of violation: its first frame and count
  std::set<const Actor*> alive;       // actors constructed and not yet freed
  uint64_t operations = 0;
  uint64_t callbacks[SOURCES] = {};
  uint64_t syncLoads = 0, asyncLoads = 0, flushes = 0, controls = 0, bodies = 0;
  int depth = 0;           // nesting of operations inside callbacks
  int budget = 0;          // operations left in this frame
  int teardownBudget = 0;  // operations left for teardown hooks in this frame
  int nextId = 0;
  size_t liveAtFrameStart = 0, physicalAtFrameStart = 0;

  explicit Chaos(uint32_t seed) : seed(seed), rng(seed) {}

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
  int Below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }
  float Range(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
  Vector3 Spot() { return {Range(-6, 6), Range(0.3f, 1.5f), Range(-1, 1)}; }
  std::string Name(const char* prefix) { return prefix + std::to_string(nextId++); }

  uint64_t Frame() const { return world->clock().frameCount; }
  uint64_t Steps() const { return PhysicsWorld::Of(*world).stepCount(); }
  // `kind` names the breach (the run counts each kind); `detail` says where it was seen.
  void Violation(const std::string& kind, const std::string& detail = "");

  SceneObject* AnyObject() { return Pick(objects); }
  SceneObject* AnyPhysical() { return Pick(physical); }
  void Know(SceneObject& o);  // lists an object made or loaded, once
  size_t LiveCount() const;
  size_t LivePhysical() const;
  void Prune();

  void Op(Actor* self);          // one random operation; `self` is the caller when there is one
  void TeardownOp(Actor* self);  // one that makes or wakes something, from a teardown hook

 private:
  SceneObject* Pick(const std::vector<Ref<SceneObject>>& from);
};

extern Chaos* g_chaos;

// An object is closing when its teardown has begun: its own, an ancestor's or its scene's.
bool Closing(const SceneObject& o);

// The probe of the run: each hook checks the state it is called in, then may edit the world.
class Actor : public Behaviour {
  ENGINE_TYPE(Actor, Behaviour)
 public:
  // A tracker is the actor a body, part or zone is made with: it comes first on its object, is
  // never switched off on its own, and so hears every contact of the colliders its object
  // answers for (its own and, on a body, its parts'). An exact one sits on an object with one
  // collider for ever, so each partner is one contact. `serial` and `buddy` are set just before
  // the actor's object is copied, to check that the copy's references into the copied tree were
  // remapped and the others kept.
  static void Describe(TypeBuilder<Actor>& t) {
    t.Field("tracker", &Actor::tracker)
        .Field("exact", &Actor::exact)
        .Field("serial", &Actor::serial)
        .Field("buddy", &Actor::buddy);
  }
  bool tracker = false;
  bool exact = false;
  int serial = 0;
  Ref<SceneObject> buddy;
  Actor();
  ~Actor() override;

  bool created = false, live = false, started = false, destroyed = false;
  int disables = 0;  // a task started before the latest OnDisable must never resume
  int lastPhase = 0;
  uint64_t phaseFrame = 0;

  void Check(bool ok, const char* hook, const char* what);
  // Per-frame hooks come in frame order: start, physics, update, tasks, tweens, late.
  void Phase(int phase, const char* hook);
  bool Runnable() const;
  void MaybeOp(Source from, double p);
  void OnChannel(ChaosEvent&);
  Task Work(int kind);
  // The colliders this tracker answers for change body (a rigid body added to or taken from its
  // object) as of physics step `step`: contacts that went on may reach it without their Enter.
  void Shake(uint64_t step);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void Start() override;
  void PhysicsUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool) override;
  void OnTriggerEnter(Collider& c) override { Trigger("OnTriggerEnter", c, ENTER); }
  void OnTriggerStay(Collider& c) override { Trigger("OnTriggerStay", c, STAY); }
  void OnTriggerExit(Collider& c) override { Trigger("OnTriggerExit", c, EXIT); }

 private:
  enum TriggerKind { ENTER, STAY, EXIT };
  // A tracker's contacts with one partner collider: how many are open as far as it heard, how
  // many it heard begin or go on (Enter or Stay) in the physics step `step`, and whether the
  // last it heard of them in that step was an Exit.
  struct Contact {
    int open = 0;
    int heard = 0;
    uint64_t step = 0;
    bool endedLast = false;
  };
  std::unordered_map<uint64_t, Contact> contacts_;
  // Unsure: the tracker went off, or its colliders changed body, since the counts were last
  // known; they are taken again from the first whole physics step it then hears.
  bool unsure_ = false;
  uint64_t seenStep_ = 0;    // the physics step of the latest callback
  uint64_t liveStep_ = 0;    // the physics step it last went live in
  uint64_t shakenStep_ = 0;  // the latest physics step its colliders changed body in
  void Resync(uint64_t now);
  void Trigger(const char* hook, Collider& c, TriggerKind kind);
};

// Objects, tweens and scenes (chaos_ops.cpp).
SceneObject* NewObject(Chaos& c, SceneObject* parent);
void Destroying(Chaos& c, Object* what);
void TweenControl(Chaos& c);
void LoadAsync(Chaos& c, const char* scene);
void LoadNow(Chaos& c, const char* scene);
void Flush(Chaos& c);

// The physics side (chaos_bodies.cpp).
SceneObject* NewPhysical(Chaos& c);  // a zone, a body or a rig, at the root
SceneObject* NewBody(Chaos& c, SceneObject* parent, Vector3 at);
SceneObject* NewPart(Chaos& c, SceneObject& body);
SceneObject* NewRig(Chaos& c, SceneObject* parent);
Collider* AnyCollider(Chaos& c, SceneObject& o);
// One edit of a body, part, zone or rig, or a few in a row, sometimes followed by its leaving.
void EditPhysical(Chaos& c, SceneObject& o);
void RecallStrays(Chaos& c);  // bodies that fell or flew off the ground go back onto it

}  // namespace engine::chaos
