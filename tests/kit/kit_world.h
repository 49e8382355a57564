#pragma once
// A test world with the kit's types registered and pickable types built in code.
//
//   KitWorld w;
//   PickablePoolerSO* ore = w.MakeType("Ore", /*visible=*/true, /*sellValue=*/3);
//   Pickable* p = ore->TakeFromPool();

#include <string>
#include <utility>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "kit/inventory/inventory_manager.h"
#include "kit/kit.h"
#include "kit/pickables/pickable_poolers.h"
#include "tests/testing/test_world.h"

namespace Stackyard::testing {

class KitWorld : public engine::testing::TestWorld {
 public:
  KitWorld() : KitWorld(DefaultSettings()) {}
  explicit KitWorld(engine::WorldSettings settings) : TestWorld(std::move(settings)) {
    RegisterKitTypes();
  }

  // A pickable type: its data, a template with a Pickable (scale `scale`), and its pool.
  Pickables::PickablePoolerSO* MakeType(const std::string& name, bool visible = true,
                                        int sellValue = 1, int maxSize = 100, float scale = 1) {
    auto* data = world.content().CreateAsset<Pickables::PickableData>(name + " data");
    data->IsVisible = visible;
    data->SellValue = sellValue;
    engine::SceneObject* t = Template(name);
    t->transform().SetLocalScale({scale, scale, scale});
    t->AddComponent<Pickables::Pickable>()->SetPickableData(data);
    auto* pool = world.content().CreateAsset<Pickables::PickablePoolerSO>(name + " pool");
    pool->Setup(t->GetComponent<Pickables::Pickable>(), maxSize);
    return pool;
  }

  // A carrier: a kinematic box body with an InventoryManager, its visible grid on "Back" and its
  // invisible point "Pocket". Move it with Place; triggers see it after the next physics step.
  Inventory::InventoryManager* Carrier(const std::string& name, engine::Vector3 at,
                                       Inventory::RowColumnHeight grid = {3, 3, 3, 0.3f, 0.3f},
                                       int capacity = 10) {
    engine::SceneObject* o = Object(name);
    o->transform().SetPosition(at);
    o->AddComponent<engine::RigidBody>()->SetKinematic(true);
    o->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    engine::SceneObject* back = Object("Back", o);
    engine::SceneObject* pocket = Object("Pocket", o);
    auto* m = o->AddComponent<Inventory::InventoryManager>();
    m->visible()._rowColumnHeight = grid;
    m->visible().stackingPoint = &back->transform();
    m->invisible()._capacity = capacity;
    m->invisible().stackingPoint = &pocket->transform();
    return m;
  }
  // Puts a carrier somewhere and runs two frames (a physics step is due in one of them), so its
  // trigger entries and exits are delivered.
  void Place(Inventory::InventoryManager* carrier, engine::Vector3 at) {
    carrier->transform().SetPosition(at);
    Frames(2);
  }
  // A station object at `at` with a 2×2×2 trigger box.
  engine::SceneObject* Station(const std::string& name, engine::Vector3 at) {
    engine::SceneObject* o = Object(name);
    o->transform().SetPosition(at);
    auto* c = o->AddComponent<engine::BoxCollider>();
    c->SetSize({2, 2, 2});
    c->SetTrigger(true);
    return o;
  }
  // Gives `n` pickables of `type` to the carrier, as a source would.
  void Give(Inventory::InventoryManager* carrier, Pickables::PickablePoolerSO* type, int n) {
    for (int i = 0; i < n; ++i)
      if (carrier->CanTakePickable(type)) carrier->AddPickable(type->TakeFromPool());
  }
};

}  // namespace Stackyard::testing
