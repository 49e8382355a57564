// The stations' per-carrier rules when a carrier is reported as entering again before it left
// (a carrier with two colliders whose second one comes in later): it keeps the one task it has,
// so no work is done twice; and a seller that sold it out starts selling to it again.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "kit/pickables/pickable_seller_base.h"
#include "kit/pickables/pickable_source_spawner.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::Pickables {
namespace {

using engine::Vector3;
using Inventory::InventoryManager;
using testing::KitWorld;

constexpr Vector3 AWAY{30, 0, 0};
// The station's trigger spans -1 to 1. Here only the carrier's own collider is inside…
constexpr Vector3 FIRST_IN{0.5f, 0, 0};
// …and here its second one, 1.2 to its right, is inside too: a second entry of the same carrier.
constexpr Vector3 BOTH_IN{-0.5f, 0, 0};

// A carrier with a second collider beside its own; both report the carrier as entering. It
// stands away for a few frames, then walks in.
InventoryManager* TwoColliderCarrier(KitWorld& w) {
  InventoryManager* carrier = w.Carrier("Carrier", AWAY);
  auto* second = carrier->sceneObject().AddComponent<engine::BoxCollider>();
  second->SetSize({0.5f, 0.5f, 0.5f});
  second->SetCenter({1.2f, 0, 0});
  w.Frames(3);
  return carrier;
}

class CountingSeller : public PickableSellerBase {
  ENGINE_TYPE_NAMED(CountingSeller, "Tests.Kit.CountingSeller", PickableSellerBase)
 public:
  int sold = 0;

 protected:
  void OnJump(Pickable& p) override {
    ++sold;
    p.ReleasePool();
  }
};

CountingSeller* MakeSeller(KitWorld& w, float rate) {
  engine::SceneObject* o = w.Station("Market", {0, 0, 0});
  o->SetActive(false);  // so the rate is set before it is created
  auto* s = o->AddComponent<CountingSeller>();
  s->_sellRate = rate;
  s->_jumpDuration = 0.1f;
  o->SetActive(true);
  return s;
}

TEST(StationRulesTest, ACarrierEnteringASourceAgainKeepsItsOneHandOver) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  engine::SceneObject* o = w.Station("Mine", {0, 0, 0});
  auto* mine = o->AddComponent<PickableSourceSpawner>();
  mine->_poolerSO = ore;
  mine->RowColumnHeight = {3, 3, 1, 0, 0.5f};
  mine->JumpDuration = 0.1f;
  mine->_stackingPoint = &w.Object("Pile", o)->transform();
  mine->_oreExtractionSec = 0.02f;
  mine->_pickingTime = 0.5f;
  InventoryManager* carrier = TwoColliderCarrier(w);
  w.Seconds(0.5f);
  ASSERT_EQ(mine->SpawnedCount(), 9u);
  mine->_oreExtractionSec = 100;  // no refills from here on

  w.Place(carrier, FIRST_IN);
  EXPECT_EQ(carrier->visible().count(), 1) << "the first comes at once";
  w.Place(carrier, BOTH_IN);
  EXPECT_EQ(mine->CarriersInside(), 1u);
  EXPECT_EQ(carrier->visible().count(), 1) << "entering again hands nothing over of its own";
  w.Seconds(1.1f);
  EXPECT_EQ(carrier->visible().count(), 3) << "one every 0.5 s, not two";
}

TEST(StationRulesTest, ACarrierEnteringASellerAgainKeepsItsOneSelling) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  CountingSeller* seller = MakeSeller(w, 2);
  InventoryManager* carrier = TwoColliderCarrier(w);
  w.Give(carrier, ore, 6);
  w.Place(carrier, FIRST_IN);
  EXPECT_EQ(carrier->visible().count(), 5) << "the first leaves at once";
  w.Place(carrier, BOTH_IN);
  EXPECT_EQ(carrier->visible().count(), 5) << "entering again sells nothing of its own";
  w.Seconds(1.1f);
  EXPECT_EQ(carrier->visible().count(), 3) << "one every 0.5 s, not two";
  EXPECT_EQ(seller->sold, 3);
}

TEST(StationRulesTest, ASoldOutSellerSellsAgainWhenTheCarrierEntersAgain) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  CountingSeller* seller = MakeSeller(w, 4);
  InventoryManager* carrier = TwoColliderCarrier(w);
  w.Give(carrier, ore, 1);
  w.Place(carrier, FIRST_IN);
  w.Seconds(0.5f);
  ASSERT_EQ(seller->sold, 1);
  // Sold out: the selling has ended, and a new pickable waits for the next entry.
  w.Give(carrier, ore, 2);
  w.Seconds(1.0f);
  EXPECT_EQ(carrier->visible().count(), 2);
  w.Place(carrier, BOTH_IN);
  EXPECT_EQ(carrier->visible().count(), 1) << "the selling starts again, the first at once";
  w.Seconds(0.5f);
  EXPECT_EQ(carrier->visible().count(), 0);
  EXPECT_EQ(seller->sold, 3);
}

}  // namespace
}  // namespace Stackyard::Pickables
