#pragma once
// The kit's seeded stress run over the KitDemo scene: its state, its operations and its
// contracts. kit_chaos_test.cpp runs the frames, kit_chaos_operations.cpp makes the random edits
// and kit_chaos_contracts.cpp checks the kit's stated contracts.
//
// Operations run between frames and from inside the kit's own callbacks and listeners: trigger
// callbacks heard by a probe on every carrier, the employees' StartedMoving / StoppedMoving, the
// carriers' PickableAdded / PickableRemoved, the unlockers' _onUnlocked, the recipe station's
// Collected / Produced, the money variable's ValueChanged and an async load's `completed`. Each
// listener checks what is cheap to check when it runs; every frame ends with a check of the whole
// scene (Chaos::Check).

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "kit/employees/employee_mover.h"
#include "kit/inventory/inventory_manager.h"
#include "kit/pickables/pickable_poolers.h"
#include "kit/resources/unlocker.h"
#include "kit/save/saveable_runtime_int_variable.h"

namespace Stackyard::KitChaos {

inline constexpr const char* SCENE = "KitDemo";

enum OpKind {
  TELEPORT,         // a carrier onto a station (or off into the meadow)
  JOYSTICK,         // the player starts or stops walking
  DESTROY_STATION,  // a station's object or its station component, mid-flight or not
  DESTROY_POINT,    // a carrier's stacking point or a station's pile point
  DESTROY_AGENT,    // an employee, its path agent or its mover (or it is switched off)
  POOL_TEMPLATE,    // a pool loses its template (set to none, or the template destroyed)
  DOUBLE_RETURN,    // a pickable handed back to its pool twice
  RELOAD,           // World::LoadScene: at once between frames, at the frame's end inside one
  RELOAD_ASYNC,     // World::LoadSceneAsync, with operations from its `completed`
  NAV_REBUILD,      // the navigation mesh rebuilt under the walking employees
  PORTAL,           // the player into a portal or the entrance, also while a level goes
  LEVEL,            // a level generated or destroyed directly
  REPRICE,          // Unlocker::SetRequiredResource, preferably mid-payment
  TOGGLE_UNLOCKER,  // an unlocker switched on or off (they share one spot: two pay at once)
  HIRE,             // an EmployeeAssigner hires
  PAUSE_RESUME,     // EmployeeManager::PauseAll / ResumeAll, or one mover's Pause / Resume
  MONEY,            // a resource variable set or changed (never below zero)
  TWEEN_CONTROL,    // the tweens of a pickable, carrier or unlocker killed, or completed
  UPGRADE,          // a station upgraded
  HAND_OVER,        // a carrier is handed pickables as a source hands them (CanTakePickable first)
  TAKE,             // a carrier's pickable taken out and sent back to its pool, as a seller does
  FLUSH,            // World::FlushDestroyed: at once between frames, refused inside one
  OP_KINDS
};
extern const char* const OP_NAMES[OP_KINDS];

// Where an operation was made from.
enum Source {
  BETWEEN_FRAMES,
  FROM_TRIGGER,
  FROM_MOVER,
  FROM_INVENTORY,
  FROM_UNLOCK,
  FROM_RECIPE,
  FROM_MONEY,
  FROM_ASYNC,
  SOURCES
};
extern const char* const SOURCE_NAMES[SOURCES];

struct Found {
  std::string kind;  // which contract
  uint64_t frame = 0;
  std::string detail;
  int count = 1;
};

// A pool whose template was taken away, to be given one again at `restoreFrame`.
struct LostTemplate {
  engine::Asset* pool = nullptr;  // content assets live as long as the world
  engine::Ref<engine::Component> original;
  engine::Ref<Pickables::PickableData> data;  // for a replacement when the original is gone
  bool resourceToken = false;                 // a PickableResourcePoolerSO
  uint64_t restoreFrame = 0;
};

class Chaos {
 public:
  Chaos(uint32_t seed, engine::World& world);

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
  int Below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }
  float Range(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
  template <class T>
  T* Pick(const std::vector<T*>& from) {
    return from.empty() ? nullptr : from[static_cast<size_t>(Below(static_cast<int>(from.size())))];
  }
  uint64_t frame() const { return world.clock().frameCount; }

  // One random operation, unless the frame's budget is spent or callbacks nest too deep. Raw
  // pointers held across it may be gone: between frames it may load a scene at once.
  void Op(Source from);
  // A listener's or callback's turn: counted, and an operation with chance `p`.
  void Heard(Source from, double p);
  // The running operation and where it and the ones around it came from, innermost first.
  std::string Running() const;
  // Records a breach of a contract; the first of each kind keeps its detail.
  void Breach(const std::string& kind, const std::string& detail);
  // After each frame: every contract of the scene as it stands.
  void Check();
  // Every live carrier gets a probe, every unlocker and recipe station the driver's listeners.
  void Attach();
  // Gives the pools whose time has come their template back.
  void RestoreTemplates(bool all);
  // Cheap checks that also run inside callbacks.
  void CheckMoney();
  void CheckInventory(Inventory::InventoryManager& carrier);

  uint32_t seed;
  std::mt19937 rng;
  engine::World& world;
  engine::Ref<engine::SceneObject> driver;  // kept across scene loads; the listeners' target
  Save::SaveableRuntimeIntVariable* money = nullptr;
  std::vector<Found> found;
  struct Destroyed {
    engine::ObjectHandle handle;
    std::string how;  // the operation and where it was made from
  };
  std::vector<Destroyed> destroyed;  // destroyed by an operation, gone by the frame's end
  std::vector<OpKind> running;       // the operations running, outermost first
  std::vector<Source> runningFrom;   // where each came from
  std::set<uint64_t> pointLost;      // carriers (by handle) whose stacking point was destroyed
  std::vector<engine::Ref<engine::Object>> listenedTo;
  std::vector<LostTemplate> lostTemplates;
  std::vector<std::shared_ptr<engine::AsyncOperation>> asyncLoads;
  std::vector<std::string> trail;  // the latest operations, for a report of a crash
  uint64_t operations = 0;
  uint64_t kinds[OP_KINDS] = {};
  uint64_t sources[SOURCES] = {};  // operations made from each
  uint64_t heard[SOURCES] = {};    // callbacks heard from each
  uint64_t checks = 0;
  uint64_t freedAtOnce = 0;  // scene loads and flushes run at once between frames, so far
  int depth = 0;
  int budget = 0;
  int expectedRefusals = 0;  // "returned twice" error lines the double returns asked for

 private:
  void Do(OpKind kind);
  void CheckPools();
  void CheckUnlockers();
  void CheckEmployees();
  void CheckLevels();
  void CheckDestroyed();
};

extern Chaos* g_chaos;

// An object's handle as one number, for sets.
inline uint64_t Key(const engine::Object& o) {
  return (static_cast<uint64_t>(o.handle().index) << 32) | o.handle().generation;
}
// Being torn down: the object itself, an ancestor, or its whole scene.
inline bool Closing(const engine::SceneObject& o) {
  return o.IsClosing() || (o.scene() && o.scene()->IsClosing());
}
// The station components of the active objects: collectors, sources, sellers, unlockers,
// portals and entrances.
std::vector<engine::Behaviour*> Stations(engine::World& world);
// Every unlocker of the live scenes, those on inactive objects included.
std::vector<Resources::Unlocker*> AllUnlockers(engine::World& world);

// On every carrier: hears the trigger callbacks of its stations, and listens to its own
// inventory's and mover's events.
class CarrierProbe : public engine::Behaviour {
  ENGINE_TYPE_NAMED(CarrierProbe, "KitChaos.CarrierProbe", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<CarrierProbe>&) {}

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void Trigger(const char* hook, double p);
  void OnAdded(Pickables::PickablePoolerSO*);
  void OnRemoved(Pickables::PickablePoolerSO*);
  void OnStarted();
  void OnStopped();

  engine::Ref<Inventory::InventoryManager> inventory_;
  engine::Ref<Employees::EmployeeMover> mover_;  // when it is an employee
};

// The target of the listeners on things that outlive a scene (the money variable) or that are
// no carriers (unlockers, the recipe station). Its object is kept across scene loads.
class Driver : public engine::Behaviour {
  ENGINE_TYPE_NAMED(Driver, "KitChaos.Driver", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Driver>&) {}
  void OnUnlocked();
  void OnMoney(int32_t value);
  void OnCollected(Pickables::PickablePoolerSO*, int missing);
  void OnProduced();
};

}  // namespace Stackyard::KitChaos
