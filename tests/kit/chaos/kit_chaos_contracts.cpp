// The contracts the kit chaos run checks: those the kit's headers state that can be read from
// outside at the cost of a walk over the scene.
//
// - inventories: each holds no more than its capacity, its count is the sum of its stacks and,
//   while its stacking point lives, the number of pickables stacked on that point;
// - pools and piles: no pickable is idle in a pool and in use (active, carried or piled) at
//   once, none is queued twice, none lies in two piles; a source's pile and a converter's input
//   grid stay within their grids;
// - money never goes below zero; an unlocker's price and paid amount are never negative and it
//   never takes more than its price;
// - the employee lists hold every hired employee, and only live ones;
// - a generator without a level leaves no tiles and shows its entrance, and hides it while the
//   level stands;
// - what an operation destroyed is gone by the end of the frame, and a carrier's trigger
//   callbacks reach it only while it is live.
#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "kit/employees/employee_manager.h"
#include "kit/levelgen/level_generator.h"
#include "kit/levelgen/tile.h"
#include "kit/pickables/pickable_collector_multiple_condition.h"
#include "kit/pickables/pickable_collector_stockpiler.h"
#include "kit/pickables/pickable_source_spawner.h"
#include "tests/kit/chaos/kit_chaos.h"

namespace Stackyard::KitChaos {

using Pickables::Pickable;
using Pickables::PickableCollectorBase;
using Pickables::PickablePoolerSO;
using Pickables::PickableResource;
using Pickables::PickableResourcePoolerSO;

namespace {

// A station's produced pile, which the station keeps for its subclasses. A pointer to the member
// named through a subclass reads it on any station; nothing of this class is ever made.
struct PileReader : PickableCollectorBase {
  static const std::vector<engine::Ref<Pickable>>& Of(const PickableCollectorBase& station) {
    return station.*(&PileReader::SpawnedPickables);
  }
};

std::string NameOf(const engine::Component& c) {
  return "\"" + c.sceneObject().name() + "\"";
}

// The pickables on and below a stacking point, inactive ones included.
int PickablesUnder(engine::Transform& point, std::set<uint64_t>* into = nullptr) {
  int n = 0;
  point.sceneObject().ForEachInHierarchy([&](engine::SceneObject& o) {
    if (auto* p = o.GetComponent<Pickable>()) {
      ++n;
      if (into) into->insert(Key(*p));
    }
  });
  return n;
}

}  // namespace

void Chaos::CheckMoney() {
  if (money && money->RuntimeValue() < 0)
    Breach("money below zero", "money reads " + std::to_string(money->RuntimeValue()));
}

void Chaos::CheckInventory(Inventory::InventoryManager& carrier) {
  if (Closing(carrier.sceneObject())) return;  // what it holds goes with it
  struct Side {
    const char* name;
    Inventory::InventoryBase& inventory;
    int capacity;
  } sides[] = {{"visible", carrier.visible(), carrier.visible()._rowColumnHeight.GetCapacity()},
               {"invisible", carrier.invisible(), carrier.invisible()._capacity}};
  const auto pools = world.content().FindAssets<PickablePoolerSO>();
  for (auto& side : sides) {
    const int count = side.inventory.count();
    const std::string where = NameOf(carrier) + "'s " + side.name + " inventory";
    if (count < 0) Breach("inventory count below zero", where + " counts " + std::to_string(count));
    if (count > side.capacity)
      Breach("inventory over its capacity",
             where + " holds " + std::to_string(count) + " of " + std::to_string(side.capacity));
    size_t stacked = 0;
    for (auto* pool : pools) stacked += side.inventory.CountOf(pool);
    if (stacked != static_cast<size_t>(std::max(count, 0)))
      Breach("inventory count differs from its stacks", where + " counts " + std::to_string(count) +
                                                            ", its stacks hold " +
                                                            std::to_string(stacked));
    engine::Transform* point = side.inventory.stackingPoint.Get();
    if (!point || pointLost.contains(Key(carrier))) continue;
    if (const int held = PickablesUnder(*point); held != count)
      Breach("inventory count differs from the pickables stacked",
             where + " counts " + std::to_string(count) + ", its stacking point holds " +
                 std::to_string(held));
  }
}

void Chaos::CheckUnlockers() {
  for (auto* u : AllUnlockers(world)) {
    const int price = u->RequiredResource(), paid = u->CollectedResource();
    const std::string what =
        NameOf(*u) + ": price " + std::to_string(price) + ", paid " + std::to_string(paid);
    if (price < 0) Breach("unlocker price below zero", what);
    if (paid < 0) Breach("unlocker paid amount below zero", what);
    if (paid > price) Breach("unlocker took more than its price", what);
  }
}

// Drains a pool's idle queue, checks every idle object against what is in use, and queues them
// again in the same order (a pool without a template is left alone). `carried` and `piled` are null
// for pools of objects that are never carried or piled.
template <class T, class Pool>
static void CheckIdle(Chaos& c, Pool& pool, const std::set<uint64_t>& existing,
                      const std::set<uint64_t>& active, const std::set<uint64_t>* carried,
                      const std::set<uint64_t>* piled, std::set<uint64_t>& idle) {
  if (!pool.Template()) return;  // it hands nothing out, idle objects included
  std::vector<T*> drained;
  while (pool.IdleCount() > 0)
    if (T* t = pool.TakeFromPool())
      drained.push_back(t);
    else
      break;
  std::vector<T*> back;
  for (T* t : drained) {
    const uint64_t key = Key(*t);
    const std::string what = pool.name() + ": \"" + t->sceneObject().name() + "\"";
    if (!idle.insert(key).second) {
      c.Breach("pickable queued twice in its pool", what);
      continue;
    }
    back.push_back(t);
    if (!existing.contains(key)) continue;  // made just now: the queue's tail had gone
    if (active.contains(key)) c.Breach("idle pooled object in use", what + " is active");
    if (carried && carried->contains(key)) c.Breach("pickable idle in its pool and carried", what);
    if (piled && piled->contains(key)) c.Breach("pickable idle in its pool and piled", what);
  }
  for (T* t : back) pool.PutBackToPool(t);
}

void Chaos::CheckPools() {
  std::set<uint64_t> carried, piled, existing, active, idle;
  for (auto* m : world.FindAll<Inventory::InventoryManager>())
    for (auto* point : {m->visible().stackingPoint.Get(), m->invisible().stackingPoint.Get()})
      if (point) PickablesUnder(*point, &carried);
  for (auto* station : world.FindAll<PickableCollectorBase>()) {
    for (auto& ref : PileReader::Of(*station)) {
      Pickable* p = ref.Get();
      if (!p) continue;
      const std::string what = NameOf(*station) + "'s pile: \"" + p->sceneObject().name() + "\"";
      if (!piled.insert(Key(*p)).second) Breach("pickable in two piles", what);
      if (carried.contains(Key(*p))) Breach("pickable both piled and carried", what);
    }
    if (auto* s = dynamic_cast<Pickables::PickableSourceSpawner*>(station);
        s && static_cast<int>(s->SpawnedCount()) > s->RowColumnHeight.GetCapacity())
      Breach("source pile over its grid", NameOf(*s) + " piles " +
                                              std::to_string(s->SpawnedCount()) + " of " +
                                              std::to_string(s->RowColumnHeight.GetCapacity()));
    if (auto* s = dynamic_cast<Pickables::PickableCollectorStockpiler*>(station);
        s && static_cast<int>(s->UnmodifiedCount()) > s->RowColumnHeight.GetCapacity())
      Breach("converter input over its grid", NameOf(*s) + " holds " +
                                                  std::to_string(s->UnmodifiedCount()) + " of " +
                                                  std::to_string(s->RowColumnHeight.GetCapacity()));
  }
  for (engine::Scene* scene : world.liveScenes())
    for (auto& root : scene->roots()) {
      for (auto* p : root->GetComponentsInChildren<Pickable>(true)) existing.insert(Key(*p));
      for (auto* p : root->GetComponentsInChildren<PickableResource>(true))
        existing.insert(Key(*p));
    }
  for (auto* p : world.FindAll<Pickable>()) active.insert(Key(*p));
  for (auto* p : world.FindAll<PickableResource>()) active.insert(Key(*p));
  for (auto* pool : world.content().FindAssets<PickablePoolerSO>())
    CheckIdle<Pickable>(*this, *pool, existing, active, &carried, &piled, idle);
  for (auto* pool : world.content().FindAssets<PickableResourcePoolerSO>())
    CheckIdle<PickableResource>(*this, *pool, existing, active, nullptr, nullptr, idle);
}

void Chaos::CheckEmployees() {
  std::set<uint64_t> listed;
  for (auto* manager : world.FindAll<Employees::EmployeeManager>())
    for (auto& ref : manager->activeEmployees()) {
      Employees::EmployeeMover* m = ref.Get();
      if (!m) continue;  // a destroyed employee reads none
      listed.insert(Key(*m));
      if (m->sceneObject().IsClosing() || !m->sceneObject().scene())
        Breach("employee list holds a dead employee", NameOf(*manager));
    }
  for (auto* m : world.FindAll<Employees::EmployeeMover>())
    if (!listed.contains(Key(*m)))
      Breach("hired employee missing from the list", NameOf(*m) + " walks unlisted");
}

void Chaos::CheckLevels() {
  for (auto* g : world.content().FindAssets<LevelGeneration::LevelGenerator>()) {
    engine::SceneObject* entrance = g->LevelEntrance();
    if (g->HasLevel()) {
      if (entrance && entrance->activeSelf())
        Breach("entrance shown while its level stands", g->name());
      continue;
    }
    if (!world.FindAll<LevelGeneration::Tile>().empty())
      Breach("tiles left without a level", g->name());
    if (entrance && !entrance->activeSelf()) Breach("entrance hidden without a level", g->name());
  }
}

void Chaos::CheckDestroyed() {
  for (auto& d : destroyed)
    if (engine::Object* o = engine::Object::Resolve(d.handle))
      Breach("destroyed object outlived its frame", "\"" + o->name() + "\", by " + d.how);
  destroyed.clear();
}

void Chaos::Check() {
  ++checks;
  CheckDestroyed();
  CheckMoney();
  for (auto* m : world.FindAll<Inventory::InventoryManager>()) CheckInventory(*m);
  CheckPools();
  CheckUnlockers();
  CheckEmployees();
  CheckLevels();
}

}  // namespace Stackyard::KitChaos
