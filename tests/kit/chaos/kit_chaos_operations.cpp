// The kit chaos run's random edits of KitDemo. Each operation looks up what it works on as the
// scene stands (earlier operations may have destroyed or reloaded anything) and does its kit
// call last: a call that raises events may load a scene at once from a listener between frames,
// and nothing found before it is touched after it.
#include <algorithm>
#include <string>

#include "engine/navigation/navigation.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tween.h"
#include "kit/employees/employee_assigner.h"
#include "kit/employees/employee_manager.h"
#include "kit/input/arcade_idle_mover.h"
#include "kit/levelgen/level_generation_trigger.h"
#include "kit/levelgen/level_generator.h"
#include "kit/levelgen/portal.h"
#include "kit/pickables/pickable_collector_multiple_condition.h"
#include "kit/pickables/pickable_collector_stockpiler.h"
#include "kit/pickables/pickable_seller_base.h"
#include "kit/pickables/pickable_source_collector.h"
#include "kit/pickables/pickable_source_spawner.h"
#include "kit/resources/unlocker.h"
#include "tests/kit/chaos/kit_chaos.h"

namespace Stackyard::KitChaos {

using engine::Vector3;
using Pickables::Pickable;
using Pickables::PickablePoolerSO;
using Pickables::PickableResource;
using Pickables::PickableResourcePoolerSO;

namespace {

// Hire counts the movers FindAll returns and stops at this many before it hires.
constexpr size_t MAX_EMPLOYEES = 8;  // hires stop there
// MakeOrRemoveLevel compares this with the objects already standing, before it generates, so one
// Generate may still pass it; the next LEVEL operation then removes the level whatever its draw
// says.
constexpr size_t MAX_LEVEL_OBJECTS = 40;

// Moves x and z by up to 0.6 each way, so that arrivals land at varying places on a station; the y
// of `p` is dropped for a fixed 0.05.
Vector3 Jitter(Chaos& c, Vector3 p) {
  return {p.x + c.Range(-0.6f, 0.6f), 0.05f, p.z + c.Range(-0.6f, 0.6f)};
}

// The handle and the text of Running() are stored before the object goes, because CheckDestroyed
// resolves the handle at the frame's end and has to name the culprit by then. Null is accepted, so
// a GetComponent result can be passed straight in.
void Destroying(Chaos& c, engine::Object* what) {
  if (!what) return;
  c.destroyed.push_back({what->handle(), c.Running()});
  engine::Destroy(what);
}

// A station that is busy has a carrier inside, a pile, or a payment running.
bool Busy(engine::Behaviour* s) {
  // A station that matches none of the three casts counts as idle, and DestroyStation then reaches
  // it only through its full list.
  if (auto* b = dynamic_cast<Pickables::PickableCollectorBase*>(s))
    return b->CarriersInside() > 0 || b->SpawnedCount() > 0;
  if (auto* u = dynamic_cast<Resources::Unlocker*>(s)) return u->IsSpending();
  if (auto* p = dynamic_cast<Pickables::PickableSourceCollector*>(s)) return p->served();
  return false;
}

// The meadow's stations, east of it the excursion's (its tiles lie beyond x = 20).
bool AtHome(engine::Behaviour* s) {
  return s->transform().position().x < 20;
}

void Teleport(Chaos& c) {
  auto stations = Stations(c.world);
  // Three times in four the excursion's stations are dropped, so most traffic stays on the meadow
  // even while a level adds stations.
  if (c.Chance(0.75)) std::erase_if(stations, [](engine::Behaviour* s) { return !AtHome(s); });
  // The empty test has to come first: Pick gives null for an empty list and its result is
  // dereferenced here. One time in ten a free spot is taken although stations exist.
  Vector3 to = stations.empty() || c.Chance(0.1)
                   ? Vector3{c.Range(-17, 19), 0.05f, c.Range(-6, 8)}
                   : Jitter(c, c.Pick(stations)->transform().position());
  auto employees = c.world.FindAll<Employees::EmployeeMover>();
  // Without employees the player is the one moved; with them it still is six times in ten. When
  // there is no player either, the operation does nothing.
  if (employees.empty() || c.Chance(0.6)) {
    if (auto* player = c.world.FindFirst<Input::ArcadeIdleMover>()) {
      if (auto* body = player->GetComponent<engine::RigidBody>()) body->SetVelocity({0, 0, 0});
      if (c.Chance(0.8)) player->OnJoystickUpdate({0, 0});  // it stays to be served
      player->transform().SetPosition(to);
    }
    return;
  }
  Employees::EmployeeMover* e = c.Pick(employees);
  auto* agent = e->GetComponent<engine::PathAgent>();
  // Both ways of moving an employee are tried: through its path agent, and by setting the
  // transform without telling the agent.
  if (agent && c.Chance(0.7))
    agent->Warp(to);
  else
    e->transform().SetPosition(to);
}

void DestroyStation(Chaos& c) {
  auto stations = Stations(c.world);
  std::vector<engine::Behaviour*> busy;
  for (auto* s : stations)
    if (Busy(s)) busy.push_back(s);
  // The other draw is over all stations, busy ones included. With 10 stations of which 2 are busy,
  // a busy one is hit with chance 0.7 + 0.3 * 0.2 = 0.76. Pick gives null when the scene has no
  // station left.
  engine::Behaviour* s = c.Pick(!busy.empty() && c.Chance(0.7) ? busy : stations);
  if (!s) return;
  // Three times in ten only the component goes and its object stays behind; otherwise the whole
  // object goes.
  Destroying(c, c.Chance(0.3) ? static_cast<engine::Object*>(s) : &s->sceneObject());
}

void DestroyPoint(Chaos& c) {
  struct Point {
    engine::Transform* point;
    // Null for a station's pile point, since only carriers need an entry in pointLost.
    Inventory::InventoryManager* carrier;
  };
  std::vector<Point> points;
  for (auto* m : c.world.FindAll<Inventory::InventoryManager>()) {
    if (auto* t = m->visible().stackingPoint.Get()) points.push_back({t, m});
    if (auto* t = m->invisible().stackingPoint.Get()) points.push_back({t, m});
  }
  for (auto* s : c.world.FindAll<Pickables::PickableSourceSpawner>())
    if (auto* t = s->_stackingPoint.Get()) points.push_back({t, nullptr});
  for (auto* s : c.world.FindAll<Pickables::PickableCollectorStockpiler>()) {
    if (auto* t = s->_unmodifiedStockpilePoint.Get()) points.push_back({t, nullptr});
    if (auto* t = s->_modifiedStockpilePoint.Get()) points.push_back({t, nullptr});
  }
  for (auto* s : c.world.FindAll<Pickables::PickableCollectorMultipleCondition>())
    if (auto* t = s->_modifiedStockpilePoint.Get()) points.push_back({t, nullptr});
  if (points.empty()) return;
  Point p = points[static_cast<size_t>(c.Below(static_cast<int>(points.size())))];
  // Marked before the point goes: CheckInventory would otherwise compare the carrier's count with
  // pickables that vanish along with the point. The mark is by carrier, so that comparison is
  // skipped for both its visible and its invisible inventory.
  if (p.carrier) c.pointLost.insert(Key(*p.carrier));
  Destroying(c, &p.point->sceneObject());
}

void DestroyAgent(Chaos& c) {
  auto employees = c.world.FindAll<Employees::EmployeeMover>();
  std::vector<Employees::EmployeeMover*> walking;
  for (auto* e : employees)
    if (!e->IsInteractable()) walking.push_back(e);
  // An employee that is not interactable counts as walking here, and those are preferred seven
  // times in ten.
  Employees::EmployeeMover* e = c.Pick(!walking.empty() && c.Chance(0.7) ? walking : employees);
  if (!e) return;
  // Of six equal draws, one removes the mover, one the path agent and one switches the object off;
  // the other three destroy the whole employee. Switching off is not entered in `destroyed`, as
  // the object lives on.
  const int what = c.Below(6);
  if (what == 0) return Destroying(c, e);
  if (what == 1) return Destroying(c, e->GetComponent<engine::PathAgent>());
  if (what == 2) return e->sceneObject().SetActive(false);  // its body leaves the physics world
  Destroying(c, &e->sceneObject());
}

template <class Pool>
void LoseTemplate(Chaos& c, Pool& pool, bool token) {
  auto* original = pool.Template();
  // A pool that has already lost its template is left alone, so no second entry is made with
  // nothing to give back.
  if (!original) return;
  LostTemplate lost;
  lost.pool = &pool;
  lost.original = original;
  lost.resourceToken = token;
  if constexpr (std::is_same_v<Pool, PickablePoolerSO>) lost.data = original->GetPickableData();
  // Between 10 and 209 frames from now: a template lost in frame 500 falls due in frames 510 to
  // 709.
  lost.restoreFrame = c.frame() + 10 + static_cast<uint64_t>(c.Below(200));
  c.lostTemplates.push_back(lost);
  if (c.Chance(0.5))
    pool.Setup(nullptr, pool.maxSize());
  else
    Destroying(c, &original->sceneObject());
}

void PoolTemplate(Chaos& c) {
  auto pickables = c.world.content().FindAssets<PickablePoolerSO>();
  auto tokens = c.world.content().FindAssets<PickableResourcePoolerSO>();
  if (!tokens.empty() && c.Chance(0.2)) return LoseTemplate(c, *c.Pick(tokens), true);
  if (!pickables.empty()) LoseTemplate(c, *c.Pick(pickables), false);
}

// Takes one pickable out and returns it twice, each time by a randomly chosen route. The pool may
// grow by one at most, however the routes are mixed.
void DoubleReturn(Chaos& c) {
  PickablePoolerSO* pool = c.Pick(c.world.content().FindAssets<PickablePoolerSO>());
  if (!pool || !pool->Template()) return;
  Pickable* p = pool->TakeFromPool();
  if (!p) return;
  const size_t before = pool->IdleCount();
  // `before` is counted with the pickable already out. With a maximum of 10, 3 idle means it is
  // kept and 4 are expected afterwards; 11 idle means it is not kept and 11 are expected. A
  // negative maximum is raised to 0 first, as the cast would turn it into a huge number.
  const bool kept = before <= static_cast<size_t>(std::max(pool->maxSize(), 0));
  for (int i = 0; i < 2; ++i) c.Chance(0.5) ? p->ReleasePool() : pool->PutBackToPool(p);
  // When the first return is kept, the second one is the refusal that logs an error line, so one
  // such line is allowed for.
  if (kept) ++c.expectedRefusals;
  if (pool->IdleCount() != before + (kept ? 1 : 0))
    c.Breach("a pickable returned twice is queued twice",
             pool->name() + ": " + std::to_string(before) + " idle before the two returns, " +
                 std::to_string(pool->IdleCount()) + " after");
}

void ReloadAsync(Chaos& c) {
  // Finished loads are dropped first, so the limit of two counts only those still pending.
  std::erase_if(c.asyncLoads, [](const auto& op) { return op->isDone(); });
  if (c.asyncLoads.size() >= 2) return;
  auto op = c.world.LoadSceneAsync(SCENE);
  // Captures nothing and goes through g_chaos, so a load that completes after the pointer is
  // cleared does nothing. The first Heard asks for an operation each time, the second half the
  // time; Op may still refuse either for depth or budget.
  op->completed = [] {
    if (!g_chaos) return;
    g_chaos->Heard(FROM_ASYNC, 1.0);
    g_chaos->Heard(FROM_ASYNC, 0.5);
  };
  c.asyncLoads.push_back(op);
}

void HitPortal(Chaos& c) {
  // The level goes first, now and then: the portal is hit while its objects are on their way.
  if (c.Chance(0.3))
    for (auto* g : c.world.content().FindAssets<LevelGeneration::LevelGenerator>())
      if (g->HasLevel()) g->DestroyLevel();
  // The player and the targets are looked up after the level's removal, so none of them is held
  // across DestroyLevel.
  auto* player = c.world.FindFirst<Input::ArcadeIdleMover>();
  if (!player) return;
  std::vector<engine::Behaviour*> targets;
  for (auto* p : c.world.FindAll<LevelGeneration::Portal>()) targets.push_back(p);
  // Entrances are the only targets when no portal stands, and join the portals three times in ten
  // otherwise.
  if (targets.empty() || c.Chance(0.3))
    for (auto* e : c.world.FindAll<LevelGeneration::LevelGenerationTrigger>()) targets.push_back(e);
  engine::Behaviour* target = c.Pick(targets);
  if (!target) return;
  if (auto* body = player->GetComponent<engine::RigidBody>()) body->SetVelocity({0, 0, 0});
  player->transform().SetPosition(Jitter(c, target->transform().position()));
}

void MakeOrRemoveLevel(Chaos& c) {
  auto* g = c.Pick(c.world.content().FindAssets<LevelGeneration::LevelGenerator>());
  if (!g) return;
  // DestroyLevel is also called when no level stands, and Generate below also when one does:
  // neither case is filtered out.
  if (c.Chance(0.5) || g->InstantiatedLevel().size() > MAX_LEVEL_OBJECTS) return g->DestroyLevel();
  auto* entrance = c.world.FindFirst<LevelGeneration::LevelGenerationTrigger>();
  // Used when there is no entrance or it has no starting point; x = 22 lies beyond the limit of 20
  // that AtHome tests.
  Vector3 start{22, 0, 1};
  if (entrance && entrance->_levelStartingPoint) start = entrance->_levelStartingPoint->position();
  g->Generate(c.Chance(0.1) ? 1 : 0, c.Below(12), c.Below(6), start, {1.5f, 0, 2.6f},
              entrance && c.Chance(0.7) ? &entrance->sceneObject() : nullptr);
}

void Reprice(Chaos& c) {
  auto unlockers = AllUnlockers(c.world);
  std::vector<Resources::Unlocker*> paying;
  for (auto* u : unlockers)
    if (u->IsSpending()) paying.push_back(u);
  Resources::Unlocker* u = c.Pick(!paying.empty() && c.Chance(0.7) ? paying : unlockers);
  // Below(80) gives 0 to 79, so a price can drop under what was already paid. An unlocker that
  // took 50 and is repriced to 20 must not still read 50 paid at the frame's end, or
  // CheckUnlockers reports it.
  if (u) u->SetRequiredResource(c.Chance(0.1) ? 0 : c.Below(80));
}

void ToggleUnlocker(Chaos& c) {
  // Drawn from AllUnlockers because it includes inactive objects; otherwise one switched off here
  // could not be picked to be switched on again.
  if (Resources::Unlocker* u = c.Pick(AllUnlockers(c.world)))
    u->sceneObject().SetActive(!u->sceneObject().activeSelf());
}

void Hire(Chaos& c) {
  if (c.world.FindAll<Employees::EmployeeMover>().size() >= MAX_EMPLOYEES) return;
  auto* manager = c.world.FindFirst<Employees::EmployeeManager>();
  auto assigners = c.world.FindAll<Employees::EmployeeAssigner>();
  // Seven times in ten a hire goes through an assigner; otherwise the manager is asked directly,
  // with a random route and random numbers.
  if (!assigners.empty() && c.Chance(0.7)) return c.Pick(assigners)->Assign();
  if (!manager) return;
  manager->AssignEmployee({c.Range(-12, 8), 0, c.Range(-4, 6)},
                          {c.Range(-12, 8), 0, c.Range(-4, 6)}, c.Range(0, 2), c.Range(0, 2),
                          {c.Range(-15, 0), 0, c.Range(-3, 5)});
}

void PauseOrResume(Chaos& c) {
  // 0 pauses all, 1 resumes all, 2 pauses one mover, 3 resumes one. No state is looked at, so a
  // paused mover may be paused again and a walking one resumed.
  const int what = c.Below(4);
  if (what < 2) {
    if (auto* manager = c.world.FindFirst<Employees::EmployeeManager>())
      what == 0 ? manager->PauseAll() : manager->ResumeAll();
    return;
  }
  if (auto* e = c.Pick(c.world.FindAll<Employees::EmployeeMover>()))
    what == 2 ? e->Pause() : e->Resume();
}

void ChangeMoney(Chaos& c) {
  Save::SaveableRuntimeIntVariable* v = c.money;
  // Now and then another variable is set instead. If the draw lands on the money itself, or finds
  // nothing, control falls through to the money below.
  if (!v || c.Chance(0.15)) {
    auto all = c.world.content().FindAssets<Save::SaveableRuntimeIntVariable>();
    if (auto* other = c.Pick(all); other && other != c.money)
      return other->SetRuntimeValue(c.Below(20));
  }
  if (!v) return;
  if (c.Chance(0.4)) return v->SetRuntimeValue(c.Below(200));
  // The change drawn lies between -40 and 59. With 10 in hand and -40 drawn, max(-10, -40) gives
  // -10 and leaves 0, so a negative balance cannot come from this line.
  v->Add(std::max(-v->RuntimeValue(), c.Below(100) - 40));  // never below zero
}

void ControlTweens(Chaos& c) {
  const bool complete = c.Chance(0.5);
  engine::Object* target = nullptr;
  // Tweens are found by the object they are bound to, so each case passes a different kind: a
  // transform, a scene object, an unlocker or a mover.
  switch (c.Below(4)) {
    case 0:
      if (auto* p = c.Pick(c.world.FindAll<Pickable>())) target = &p->transform();
      break;
    case 1:
      if (auto* m = c.Pick(c.world.FindAll<Inventory::InventoryManager>()))
        target = &m->sceneObject();
      break;
    case 2:  // the payment tween is bound to its unlocker
      target = c.Pick(c.world.FindAll<Resources::Unlocker>());
      break;
    default:  // a waiting employee's departure is bound to its mover
      target = c.Pick(c.world.FindAll<Employees::EmployeeMover>());
  }
  if (target) engine::tween::KillAllOf(target, complete);
}

void Upgrade(Chaos& c) {
  // Both station types are gathered through their common interface, so one draw covers them; those
  // with 20 upgrades or more are left out, which bounds their growth over a long run.
  std::vector<Pickables::IUpgradable*> stations;
  for (auto* s : c.world.FindAll<Pickables::PickableSourceSpawner>())
    if (s->upgrades() < 20) stations.push_back(s);
  for (auto* s : c.world.FindAll<Pickables::PickableCollectorStockpiler>())
    if (s->upgrades() < 20) stations.push_back(s);
  if (auto* s = c.Pick(stations)) s->Upgrade();
}

Inventory::InventoryManager* AnyCarrier(Chaos& c) {
  auto carriers = c.world.FindAll<Inventory::InventoryManager>();
  // The player is favoured but is in the general draw as well: beside 4 other carriers it comes up
  // with chance 0.6 + 0.4 / 5 = 0.68. The result is null when no carrier is left.
  if (c.Chance(0.6))
    if (auto* player = c.world.FindFirst<Input::ArcadeIdleMover>())
      if (auto* m = player->GetComponent<Inventory::InventoryManager>()) return m;
  return c.Pick(carriers);
}

// As a source hands over: asks for room for the type, then adds, a few times in a row. A source
// goes on handing out a type whose pool lost its template (the idle ones): now and then such a
// type is the one handed.
void HandOver(Chaos& c) {
  Inventory::InventoryManager* carrier = AnyCarrier(c);
  std::vector<PickablePoolerSO*> templateless;
  // The cast holds because LoseTemplate leaves resourceToken false only for a PickablePoolerSO.
  for (auto& lost : c.lostTemplates)
    if (!lost.resourceToken) templateless.push_back(static_cast<PickablePoolerSO*>(lost.pool));
  PickablePoolerSO* pool = !templateless.empty() && c.Chance(0.5)
                               ? c.Pick(templateless)
                               : c.Pick(c.world.content().FindAssets<PickablePoolerSO>());
  if (!carrier || !pool) return;
  // A Ref rather than the raw pointer: a listener may destroy the carrier or load a scene, and the
  // loop then reads null and ends.
  engine::Ref<Inventory::InventoryManager> alive = carrier;
  // One to 16 tries. Room is asked for before each one, since the last pickable or a listener may
  // have used it up; a try for which the pool gives nothing still counts, so the loop ends.
  for (int n = 1 + c.Below(16); n > 0 && alive && alive->CanTakePickable(pool); --n)
    if (Pickable* p = pool->TakeFromPool()) {
      p->transform().SetPosition(alive->transform().position() + Vector3{0, 0, 1});
      alive->AddPickable(p);  // raises PickableAdded: the listeners may do anything
    }
}

void Take(Chaos& c) {
  Inventory::InventoryManager* carrier = AnyCarrier(c);
  Pickable* p = nullptr;
  // Read before the take. RELOAD and FLUSH raise this counter when run between frames, so an
  // unchanged value afterwards means that neither ran at once from a listener.
  const uint64_t frees = c.freedAtOnce;
  // PickableRemoved runs the listeners before the pickable is handed out: when one of them
  // freed things at once, the pickable may be gone.
  if (carrier && carrier->TakeRandomPickable(p) && p && c.freedAtOnce == frees) p->ReleasePool();
}

}  // namespace

// The pointers are raw and hold only until the next call that may free objects, so callers fetch a
// new list for each operation.
std::vector<engine::Behaviour*> Stations(engine::World& world) {
  std::vector<engine::Behaviour*> out;
  for (auto* s : world.FindAll<Pickables::PickableCollectorBase>()) out.push_back(s);
  for (auto* s : world.FindAll<Pickables::PickableSourceCollector>()) out.push_back(s);
  for (auto* s : world.FindAll<Pickables::PickableSellerBase>()) out.push_back(s);
  for (auto* s : world.FindAll<Resources::Unlocker>()) out.push_back(s);
  for (auto* s : world.FindAll<LevelGeneration::Portal>()) out.push_back(s);
  for (auto* s : world.FindAll<LevelGeneration::LevelGenerationTrigger>()) out.push_back(s);
  return out;
}

// Walks the hierarchies from the scene roots; the `true` is what brings in unlockers on inactive
// objects.
std::vector<Resources::Unlocker*> AllUnlockers(engine::World& world) {
  std::vector<Resources::Unlocker*> out;
  for (engine::Scene* scene : world.liveScenes())
    for (auto& root : scene->roots())
      for (auto* u : root->GetComponentsInChildren<Resources::Unlocker>(true)) out.push_back(u);
  return out;
}

void Chaos::Do(OpKind kind) {
  switch (kind) {
    case TELEPORT:
      return Teleport(*this);
    case JOYSTICK:
      if (auto* player = world.FindFirst<Input::ArcadeIdleMover>())
        player->OnJoystickUpdate(Chance(0.7) ? engine::Vector2{0, 0}
                                             : engine::Vector2{Range(-1, 1), Range(-1, 1)});
      return;
    case DESTROY_STATION:
      return DestroyStation(*this);
    case DESTROY_POINT:
      return DestroyPoint(*this);
    case DESTROY_AGENT:
      return DestroyAgent(*this);
    case POOL_TEMPLATE:
      return PoolTemplate(*this);
    case DOUBLE_RETURN:
      return DoubleReturn(*this);
    case RELOAD:
      // Counted before the load, and only between frames: inside a frame the load waits for the
      // frame's end, so a pickable held by Take is not freed under it.
      if (!world.inFrame()) ++freedAtOnce;
      return world.LoadScene(SCENE);
    case RELOAD_ASYNC:
      return ReloadAsync(*this);
    case NAV_REBUILD:
      engine::NavigationMesh::Of(world).Rebuild();
      return;
    case PORTAL:
      return HitPortal(*this);
    case LEVEL:
      return MakeOrRemoveLevel(*this);
    case REPRICE:
      return Reprice(*this);
    case TOGGLE_UNLOCKER:
      return ToggleUnlocker(*this);
    case HIRE:
      return Hire(*this);
    case PAUSE_RESUME:
      return PauseOrResume(*this);
    case MONEY:
      return ChangeMoney(*this);
    case TWEEN_CONTROL:
      return ControlTweens(*this);
    case UPGRADE:
      return Upgrade(*this);
    case HAND_OVER:
      return HandOver(*this);
    case TAKE:
      return Take(*this);
    case FLUSH:
      // Counted under the same condition as a reload, since a flush inside a frame is refused and
      // frees nothing.
      if (!world.inFrame()) ++freedAtOnce;
      return world.FlushDestroyed();
    // Op stops its draw at OP_KINDS - 1, so this case is not reached from there; it completes the
    // switch over the enum.
    case OP_KINDS:
      return;
  }
}

template <class Pool, class T>
static void GiveTemplateBack(engine::World& world, LostTemplate& lost) {
  // Pool has to be the type that resourceToken records, as the cast is unchecked; RestoreTemplates
  // picks it from that flag.
  auto* pool = static_cast<Pool*>(lost.pool);
  if (pool->Template()) return;  // given one meanwhile
  auto* original = static_cast<T*>(lost.original.Get());
  if (!original) {  // destroyed: a stand-in with the same data
    auto made = engine::SceneObject::NewDetached("Stand-in template of " + pool->name());
    // Taken before the move below, which leaves `made` empty; from then on the template store owns
    // the object.
    engine::SceneObject* object = made.get();
    world.templateStore().AdoptRoot(std::move(made));
    original = object->AddComponent<T>();
    if constexpr (std::is_same_v<T, Pickable>) original->SetPickableData(lost.data.Get());
  }
  // The pool's own maximum is passed back in, so only the template changes.
  pool->Setup(original, pool->maxSize());
}

void Chaos::RestoreTemplates(bool all) {
  // The predicate does the restoring as it decides, and an entry goes even when its pool had been
  // given a template meanwhile. Nothing called from here may add to lostTemplates while the erase
  // walks it.
  std::erase_if(lostTemplates, [&](LostTemplate& lost) {
    // An entry due in frame 510 stays in frame 509 and goes in 510; `all` restores the rest
    // without waiting.
    if (!all && lost.restoreFrame > frame()) return false;
    if (lost.resourceToken)
      GiveTemplateBack<PickableResourcePoolerSO, PickableResource>(world, lost);
    else
      GiveTemplateBack<PickablePoolerSO, Pickable>(world, lost);
    return true;
  });
}

}  // namespace Stackyard::KitChaos
