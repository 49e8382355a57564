// Sources and sellers: the spawner's pile and timer, hand-overs to carriers that can or cannot
// take, the source collector's one-carrier rule, and the seller's pace and endings.
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "kit/pickables/pickable_collector_stockpiler.h"
#include "kit/pickables/pickable_seller_base.h"
#include "kit/pickables/pickable_source_collector.h"
#include "kit/pickables/pickable_source_spawner.h"
#include "kit/pickables/upgradable.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::Pickables {
namespace {

using engine::Vector3;
using Inventory::InventoryManager;
using testing::KitWorld;

// Far enough from the origin to be outside the stations placed there.
constexpr Vector3 AWAY{30, 0, 0};

// `every` is the time in seconds for one new pickable, and the grid's product is the most the pile
// can hold. The fields are set right after the component is added, before any frame has run with
// it.
PickableSourceSpawner* MakeSpawner(KitWorld& w, PickablePoolerSO* type,
                                   Inventory::RowColumnHeight grid, float every,
                                   Vector3 at = {0, 0, 0}) {
  engine::SceneObject* o = w.Station("Mine", at);
  auto* s = o->AddComponent<PickableSourceSpawner>();
  s->_poolerSO = type;
  s->RowColumnHeight = grid;
  s->JumpDuration = 0.1f;
  s->_stackingPoint = &w.Object("Pile", o)->transform();
  s->_oreExtractionSec = every;
  return s;
}

TEST(SourceSpawnerTest, FillsItsPileThenWaitsAndRestartsItsTimerFromZero) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  PickableSourceSpawner* mine = MakeSpawner(w, ore, {2, 2, 1, 0, 0.5f}, 1);
  // Stops just short of the fourth second, so a timer that started full or ran fast would show a
  // fourth item here. The next 0.2 s then bring it.
  w.Seconds(3.9f);  // one per second of summed frame times
  EXPECT_EQ(mine->SpawnedCount(), 3u);
  w.Seconds(0.2f);
  EXPECT_EQ(mine->SpawnedCount(), 4u);
  w.Seconds(3);
  EXPECT_EQ(mine->SpawnedCount(), 4u) << "a full pile stops the timer";
  // GetPickable takes the item out of the pile and so frees a place.
  ASSERT_NE(mine->GetPickable(), nullptr);
  // If the 3 s spent waiting had been counted, the place would be filled at once. After 0.95 s it
  // is still empty, and the item comes only when a whole second has passed.
  w.Seconds(0.95f);
  EXPECT_EQ(mine->SpawnedCount(), 3u);
  w.Seconds(0.1f);
  EXPECT_EQ(mine->SpawnedCount(), 4u) << "one second after the slot was freed";
  mine->Upgrade();
  EXPECT_EQ(mine->upgrades(), 1);
}

TEST(SourceSpawnerTest, ADestroyedSpawnerGivesItsPileBackToThePool) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  PickableSourceSpawner* mine = MakeSpawner(w, ore, {2, 2, 1, 0, 0.5f}, 0.1f);
  w.Seconds(1);
  ASSERT_EQ(mine->SpawnedCount(), 4u);
  std::vector<engine::Ref<Pickable>> pile;
  // References are collected while the pile is active. They still refer to the same objects after
  // the release, whereas the final FindAll returns nothing because the pooled objects are
  // inactive.
  for (auto* p : w.world.FindAll<Pickable>()) pile.push_back(p);
  ASSERT_EQ(pile.size(), 4u);
  engine::Destroy(&mine->sceneObject());
  // The spawner's destruction is carried out by the end of this frame. The pile has to be detached
  // and released before that, or the pickables would be destroyed along with the spawner.
  w.Frame();
  EXPECT_EQ(ore->IdleCount(), 4u);
  for (auto& p : pile) {
    ASSERT_TRUE(p) << "a pickable of the pile went with the spawner";
    EXPECT_FALSE(p->sceneObject().activeSelf());
  }
  EXPECT_TRUE(w.world.FindAll<Pickable>().empty());
}

TEST(SourceSpawnerTest, IsFoundAsUpgradableAndAnAuthoredUpgradeSpeedsItUp) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  PickableSourceSpawner* mine = MakeSpawner(w, ore, {3, 3, 3, 0, 0.5f}, 1);
  IUpgradable* upgradable = mine->GetInterface<IUpgradable>();
  ASSERT_EQ(upgradable, static_cast<IUpgradable*>(mine));
  engine::Event<> unlocked;  // as a scene wires an unlocker's event
  // The method is found by its name, as it is when a scene file wires the event, so renaming
  // Upgrade would break this call while the code still compiled.
  unlocked.AddCall({engine::Ref<engine::Object>(mine), "Upgrade", {}});
  unlocked.Invoke();
  upgradable->Upgrade();
  EXPECT_EQ(mine->upgrades(), 2);
  // Two upgrades cut the second to 1/3 s: items come at about 0.33, 0.67 and 1.0 s, and the fourth
  // would need 1.33 s.
  w.Seconds(1.05f);
  EXPECT_EQ(mine->SpawnedCount(), 3u) << "one every 1/3 s";
}

TEST(SourceSpawnerTest, HandsOverAtItsPaceAndPollsACarrierThatCannotTake) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  PickableSourceSpawner* mine = MakeSpawner(w, ore, {3, 3, 1, 0, 0.5f}, 0.02f);
  mine->_pickingTime = 0.5f;
  // Nine items at 0.02 s each need about 0.18 s, so the pile is full well before this ends.
  w.Seconds(0.5f);
  ASSERT_EQ(mine->SpawnedCount(), 9u);
  mine->_oreExtractionSec = 100;  // no refills from here on
  // The carrier has room for two pickables, so it fills up after one picking interval and the rest
  // of the test can watch it wait.
  InventoryManager* carrier = w.Carrier("Carrier", AWAY, {1, 2, 1, 0, 0.3f});
  w.Place(carrier, {0, 0, 0});
  EXPECT_EQ(carrier->visible().count(), 1) << "the first comes at once";
  w.Seconds(0.55f);
  EXPECT_EQ(carrier->visible().count(), 2);
  w.Seconds(1);
  EXPECT_EQ(carrier->visible().count(), 2) << "full: nothing more";
  Pickable* sold = nullptr;
  ASSERT_TRUE(carrier->TakePickable(ore, sold));
  // Two frames are far less than the picking time of 0.5 s. If the spawner waited a whole interval
  // after a failed hand-over, the place would still be empty.
  w.Frame();
  w.Frame();
  EXPECT_EQ(carrier->visible().count(), 2)
      << "polled every frame: it comes as soon as there is room";
  w.Place(carrier, AWAY);
  w.Seconds(1);
  // Three of the nine were handed over: one on entering, one after the interval and one into the
  // freed place. The long extraction time keeps the pile from being refilled, so this count is
  // exact.
  EXPECT_EQ(mine->SpawnedCount(), 6u);
}

TEST(SourceCollectorTest, ServesTheFirstCarrierInAndThenTheNextOneStillInside) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  // The spawner stands 50 away, so the carriers cannot be served by it directly; whatever they
  // receive came through the counter.
  PickableSourceSpawner* mine = MakeSpawner(w, ore, {3, 3, 3, 0, 0.5f}, 0.02f, {50, 0, 0});
  w.Seconds(1);
  engine::SceneObject* o = w.Station("Counter", {0, 0, 0});
  auto* counter = o->AddComponent<PickableSourceCollector>();
  counter->_pickableCollectorBase = mine;
  counter->_pickTime = 0.2f;
  InventoryManager* first = w.Carrier("First", AWAY);
  InventoryManager* second = w.Carrier("Second", AWAY);
  w.Place(first, {0, 0, 0});
  w.Place(second, {0.5f, 0, 0});
  w.Seconds(0.5f);
  EXPECT_EQ(counter->served(), first);
  EXPECT_EQ(second->visible().count(), 0);
  int firstGot = first->visible().count();
  // One at once, then one at 0.2 and one at 0.4 s.
  EXPECT_EQ(firstGot, 3);
  w.Place(first, AWAY);
  // The second carrier was already inside and does not enter again, so the counter has to remember
  // those who are waiting and choose among them when the first one leaves.
  EXPECT_EQ(counter->served(), second);
  w.Seconds(0.5f);
  EXPECT_EQ(first->visible().count(), firstGot);
  EXPECT_EQ(second->visible().count(), 3);
  w.Place(second, AWAY);
  EXPECT_EQ(counter->served(), nullptr);
}

// Records each landing and sends the pickable home, as the real sellers do.
class RecordingSeller : public PickableSellerBase {
  ENGINE_TYPE_NAMED(RecordingSeller, "Tests.Kit.RecordingSeller", PickableSellerBase)
 public:
  std::vector<std::string> landed;
  std::vector<float> times;

 protected:
  // Called when a sold pickable lands. The pool's name is recorded before the release, while the
  // pickable is still in use, and both lists get one entry per landing, so equal indices belong
  // together.
  void OnJump(Pickable& p) override {
    landed.push_back(p.Pool()->name());
    times.push_back(engine::Time::GameTime());
    p.ReleasePool();
  }
};

// `rate` is in sales per second, so 4 means one every 0.25 s. The object stays inactive until the
// fields are set, so the seller starts with its final values. `only` is used by the seller of one
// type and stays null for the random one.
RecordingSeller* MakeSeller(KitWorld& w, float rate, bool random,
                            PickablePoolerSO* only = nullptr) {
  engine::SceneObject* o = w.Station("Market", {0, 0, 0});
  o->SetActive(false);
  auto* s = o->AddComponent<RecordingSeller>();
  s->_sellRate = rate;
  s->_sellRandom = random;
  s->_pickableToSell = only;
  s->_jumpDuration = 0.3f;
  o->SetActive(true);
  return s;
}

TEST(SellerTest, SellsOneAtOnceThenAtItsRateUntilTheCarrierHasNoneLeft) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  RecordingSeller* seller = MakeSeller(w, 4, true);
  InventoryManager* carrier = w.Carrier("Carrier", AWAY);
  w.Give(carrier, ore, 3);
  w.Place(carrier, {0, 0, 0});
  EXPECT_EQ(carrier->visible().count(), 2) << "the first leaves at once";
  // The sales fall at about 0, 0.25 and 0.5 s and each jump takes 0.3 s, so the last one lands at
  // about 0.8 s.
  w.Seconds(1.5f);
  ASSERT_EQ(seller->landed.size(), 3u);
  // Landing times are compared, but as the jumps all take equally long, the gap between two
  // landings is the gap between the sales.
  EXPECT_NEAR(seller->times[1] - seller->times[0], 0.25f, 0.02f);
  EXPECT_EQ(ore->IdleCount(), 3u);
  // Sold out: a new pickable is not sold until the carrier comes in again.
  w.Give(carrier, ore, 1);
  w.Seconds(1);
  EXPECT_EQ(seller->landed.size(), 3u);
  // The selling task ended when the carrier ran out, and only a new entry starts another. Leaving
  // and coming back makes that entry.
  w.Place(carrier, AWAY);
  w.Place(carrier, {0, 0, 0});
  w.Seconds(0.5f);
  EXPECT_EQ(seller->landed.size(), 4u);
}

TEST(SellerTest, LeavingStopsTheSellingOfThatCarrierOnly) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  RecordingSeller* seller = MakeSeller(w, 2, true);
  InventoryManager* first = w.Carrier("First", AWAY);
  InventoryManager* second = w.Carrier("Second", AWAY);
  w.Give(first, ore, 5);
  w.Give(second, ore, 5);
  w.Place(first, {0, 0, 0});
  w.Place(second, {0.5f, 0, 0});
  w.Place(first, AWAY);
  w.Seconds(1.1f);
  // The first carrier sold one on entering and left before 0.5 s had passed. The second sold at
  // about 0, 0.5 and 1.0 s, so 2 of its 5 remain.
  EXPECT_EQ(first->visible().count(), 4);
  EXPECT_EQ(second->visible().count(), 2);
  (void)seller;
}

TEST(SellerTest, OneTypeSellerIgnoresOtherTypesAndRateZeroSellsNothing) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  PickablePoolerSO* gem = w.MakeType("Gem");
  RecordingSeller* gems = MakeSeller(w, 5, false, gem);
  InventoryManager* carrier = w.Carrier("Carrier", AWAY);
  w.Give(carrier, ore, 2);
  w.Give(carrier, gem, 1);
  w.Place(carrier, {0, 0, 0});
  w.Seconds(1);
  EXPECT_EQ(gems->landed, (std::vector<std::string>{"Gem pool"}));
  EXPECT_TRUE(carrier->ContainsPickable(ore));

  // A second world keeps the gem seller, which also stands at the origin, out of this part. Rate 0
  // has to suppress even the sale that otherwise happens on entering, and nothing may have left
  // the carrier.
  KitWorld w2;
  PickablePoolerSO* ore2 = w2.MakeType("Ore");
  RecordingSeller* idle = MakeSeller(w2, 0, true);
  InventoryManager* c2 = w2.Carrier("Carrier", AWAY);
  w2.Give(c2, ore2, 2);
  w2.Place(c2, {0, 0, 0});
  w2.Seconds(1);
  EXPECT_TRUE(idle->landed.empty());
  EXPECT_EQ(c2->visible().count(), 2);
}

TEST(SellerTest, RandomSellerSellsFromEitherInventoryHalfTheTime) {
  KitWorld w;
  engine::Random::Seed(11);
  PickablePoolerSO* ore = w.MakeType("Ore", true);
  PickablePoolerSO* gem = w.MakeType("Gem", false);
  RecordingSeller* seller = MakeSeller(w, 20, true);
  // Each inventory has room for its 200 pickables. At most about 200 sales happen in 10 s, split
  // between the two, so neither runs out and the proportion is not distorted.
  InventoryManager* carrier = w.Carrier("Carrier", AWAY, {10, 10, 10, 0.1f, 0.1f}, 200);
  w.Give(carrier, ore, 200);
  w.Give(carrier, gem, 200);
  w.Place(carrier, {0, 0, 0});
  w.Seconds(10);
  ASSERT_GT(seller->landed.size(), 150u);
  size_t gems =
      static_cast<size_t>(std::count(seller->landed.begin(), seller->landed.end(), "Gem pool"));
  // The bounds are 40 and 60 percent in whole-number arithmetic. A random half is not exact, so
  // the margin is wide, and the fixed seed makes the result the same on every run.
  EXPECT_GT(gems, seller->landed.size() * 4 / 10);
  EXPECT_LT(gems, seller->landed.size() * 6 / 10);
}

// A carrier whose inventory's listener deactivates it inside the station's first hand-over or
// sale leaves at once (its trigger contact ends), before the station's task for it is even
// recorded: that task must end there, not go on serving the absent carrier.
TEST(StationTest, ACarrierThatLeavesInsideItsFirstHandOverIsServedNoMore) {
  enum class Station { Spawner, SourceCollector, Seller };
  for (Station station : {Station::Spawner, Station::SourceCollector, Station::Seller}) {
    SCOPED_TRACE(static_cast<int>(station));
    KitWorld w;
    PickablePoolerSO* ore = w.MakeType("Ore");
    InventoryManager* carrier = w.Carrier("Carrier", AWAY);
    int expected = 1;  // what the carrier holds once the first hand-over is done
    if (station == Station::Seller) {
      MakeSeller(w, 10, true);
      w.Give(carrier, ore, 3);
      expected = 2;
    } else {
      // Standing alone, the spawner is at the origin and serves the carrier itself. Behind a
      // counter it stands at x 60, away both from the counter and from the carrier waiting at x
      // 30.
      PickableSourceSpawner* mine = MakeSpawner(w, ore, {3, 3, 1, 0, 0.5f}, 0.02f,
                                                station == Station::Spawner ? Vector3{} : AWAY * 2);
      mine->_pickingTime = 0.1f;
      w.Seconds(0.5f);
      mine->_oreExtractionSec = 100;
      if (station == Station::SourceCollector) {
        auto* counter = w.Station("Counter", {0, 0, 0})->AddComponent<PickableSourceCollector>();
        counter->_pickableCollectorBase = mine;
        counter->_pickTime = 0.1f;
      }
    }
    // The listener runs inside the station's own call, while the pickable is being handed over, so
    // the carrier's exit is handled before that call has returned.
    auto leave = engine::Delegate<void(PickablePoolerSO*)>::FromFunction(
        [carrier](PickablePoolerSO*) { carrier->sceneObject().SetActive(false); });
    (station == Station::Seller ? carrier->PickableRemoved : carrier->PickableAdded)
        .AddListener(leave);
    w.Place(carrier, {0, 0, 0});
    // Shows that the first hand-over really took place. Without it the count below could be
    // reached by a station that did nothing or a carrier that never left.
    ASSERT_FALSE(carrier->sceneObject().activeSelf());
    // Ten intervals of 0.1 s. A task that survived the exit would have moved more pickables by
    // now, and the count would differ from the one left by the first hand-over.
    w.Seconds(1);
    EXPECT_EQ(carrier->visible().count(), expected);
  }
}

}  // namespace
}  // namespace Stackyard::Pickables
