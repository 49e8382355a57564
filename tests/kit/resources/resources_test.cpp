// Resources: carried counts that follow the inventory, spending with tokens, and the unlocker
// from a carrier's arrival to the unlock (partial payments, one-time and repeatable spots).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/text_renderer.h"
#include "engine/ui/screen_image.h"
#include "kit/input/arcade_idle_mover.h"
#include "kit/resources/pickable_resource_manager.h"
#include "kit/resources/resource_controller.h"
#include "kit/resources/resource_spender.h"
#include "kit/resources/unlocker.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::Resources {
namespace {

using Pickables::PickableResourcePoolerSO;
using Save::SaveableRuntimeIntVariable;

// Builds on the kit's test world with the three things a payment needs: a money variable, a pool
// of tokens and a payer, plus the spot to be paid.
struct ResourceWorld : testing::KitWorld {
  SaveableRuntimeIntVariable* Variable(const std::string& name, int value = 0) {
    auto* v = world.content().CreateAsset<SaveableRuntimeIntVariable>(name);
    v->SetGuid(name);
    v->SetRuntimeValue(value);
    return v;
  }
  PickableResourcePoolerSO* TokenPool(const std::string& name) {
    auto* t = Template(name);
    auto* token = t->AddComponent<Pickables::PickableResource>();
    auto* pool = world.content().CreateAsset<PickableResourcePoolerSO>(name + " pool");
    // The bound of 100 is far above the handful of tokens in the spending test, so no token is
    // destroyed there and idle counts match the tokens shown.
    pool->Setup(token, 100);
    return pool;
  }
  // Tokens back in their pool are inactive and not found, so this falls to 0 once all have landed.
  size_t TokensOut() { return FindAll<Pickables::PickableResource>().size(); }
  template <class T>
  std::vector<T*> FindAll() {
    return world.FindAll<T>();
  }

  // A carrier that can spend `money` of `coin`; with a mover it is still only when told.
  struct Payer {
    Inventory::InventoryManager* inventory;
    ResourceSpender* spender;
    // Stays null unless the payer was made with a mover. An unlocker treats a payer without one as
    // standing still.
    Input::ArcadeIdleMover* mover = nullptr;
  };
  // The payer is placed at `at` before it is switched on, so it does not touch a spot at the
  // origin before a test moves it there.
  Payer MakePayer(PickableResourcePoolerSO* coin, SaveableRuntimeIntVariable* money,
                  engine::Vector3 at, bool withMover = false, int spawnRate = 40) {
    engine::SceneObject* o = Object("Payer");
    o->SetActive(false);
    o->transform().SetPosition(at);
    o->AddComponent<engine::RigidBody>()->SetKinematic(true);
    o->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    Payer p;
    if (withMover) {
      p.mover = o->AddComponent<Input::ArcadeIdleMover>();
      auto* speeds = world.content().CreateAsset<Input::MovementDataSO>("speeds");
      p.mover->_movementDataSO = speeds;
    }
    p.inventory = o->AddComponent<Inventory::InventoryManager>();
    p.inventory->visible().stackingPoint = &Object("Back", o)->transform();
    p.inventory->invisible().stackingPoint = &Object("Pocket", o)->transform();
    p.spender = o->AddComponent<ResourceSpender>();
    // One pair ties the tokens to the variable they are paid from. Any other resource is refused
    // by this spender.
    p.spender->_resourceSpenderDatas = {{coin, money}};
    // The default of 40 shows a token for every step of spending; lower rates show fewer.
    p.spender->_visualFeedbackSpawnRate = spawnRate;
    o->SetActive(true);
    return p;
  }

  struct Spot {
    Unlocker* unlocker;
    engine::TextRenderer* text;
    engine::SpriteRenderer* bar;
    int unlocks = 0;
  };
  // An unlocker at `at` asking `price` of `coin`, paying the whole price in `speed` seconds.
  std::unique_ptr<Spot> MakeSpot(PickableResourcePoolerSO* coin, int price, float speed,
                                 bool repeatable, engine::Vector3 at = {0, 0, 0}) {
    // The spot lives on the heap because the listener below keeps a raw pointer to it, which must
    // stay the same when the spot is returned. The test has to keep the result for as long as the
    // unlocker may fire.
    auto spot = std::make_unique<Spot>();
    engine::SceneObject* o = Station("Unlocker", at);
    o->SetActive(false);
    spot->text = Object("Price", o)->AddComponent<engine::TextRenderer>();
    spot->bar = Object("Bar", o)->AddComponent<engine::SpriteRenderer>();
    auto* u = o->AddComponent<Unlocker>();
    u->_resourceCountText = spot->text;
    u->_progressBar = spot->bar;
    u->_neededResource = coin;
    u->_spendingSpeed = speed;
    u->_requiredResource = price;
    u->_canWorkMultipleTimes = repeatable;
    Spot* raw = spot.get();
    u->_onUnlocked.AddListener(engine::Delegate<void()>::FromFunction([raw] { ++raw->unlocks; }));
    spot->unlocker = u;
    // Switched on last, so the unlocker shows its price with the texts, price and speed already
    // set.
    o->SetActive(true);
    return spot;
  }
};

TEST(ResourceController, CarriedCountsFollowTheInventory) {
  ResourceWorld w;
  auto* ore = w.MakeType("Ore");
  auto* gem = w.MakeType("Gem", /*visible=*/false);
  auto* oreCount = w.Variable("ore");
  auto* manager = w.world.content().CreateAsset<PickableResourceManager>("counts");
  // Giving gems later must then neither fail nor change the ore count.
  manager->Setup({{ore, oreCount}});  // gems are not counted
  auto* carrier = w.Carrier("Carrier", {0, 0, 0});
  auto* controller = carrier->sceneObject().AddComponent<ResourceController>();
  controller->_pickableResourceManager = manager;
  w.Give(carrier, ore, 3);
  w.Give(carrier, gem, 2);
  EXPECT_EQ(oreCount->RuntimeValue(), 3);
  Pickables::Pickable* sold = nullptr;
  // Removals are followed as well as additions, with no frame needed in between.
  ASSERT_TRUE(carrier->TakePickable(ore, sold));
  EXPECT_EQ(oreCount->RuntimeValue(), 2);
  // A disabled controller stops following: the carrier holds three ores again, but the count stays
  // at 2.
  controller->SetEnabled(false);
  w.Give(carrier, ore, 1);
  EXPECT_EQ(oreCount->RuntimeValue(), 2);
}

TEST(PickableResourceManager, ATypeListedTwiceIsALoadError) {
  ResourceWorld w;
  auto* ore = w.MakeType("Ore");
  auto* manager = w.world.content().CreateAsset<PickableResourceManager>("counts");
  // Two variables for one type would leave it unclear which one follows the inventory, so the
  // setup refuses the list.
  EXPECT_THROW(manager->Setup({{ore, w.Variable("a")}, {ore, w.Variable("b")}}),
               engine::ContentError);
}

TEST(ResourceSpender, TakesTheAmountAndShowsATokenEveryFewSteps) {
  struct Case {
    int rate;
    int steps;
    size_t tokens;
  } cases[] = {{40, 6, 6}, {38, 6, 2}, {1, 80, 2}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.rate);
    ResourceWorld w;
    auto* coin = w.TokenPool("Coin");
    auto* money = w.Variable("money", 100);
    std::vector<int> heard;
    money->ValueChanged.AddListener(
        engine::Delegate<void(int32_t)>::FromFunction([&](int32_t v) { heard.push_back(v); }));
    auto payer = w.MakePayer(coin, money, {5, 0, 0}, false, c.rate);
    auto* target = w.Object("Target");
    for (int i = 0; i < c.steps; ++i) payer.spender->Spend(coin, 1, &target->transform());
    // At rate 40 a counted step would show a seventh token. The listener still hears it, so there
    // is one more call than there were steps.
    payer.spender->Spend(coin, 0, &target->transform());  // announced, but no step of the count
    EXPECT_EQ(money->RuntimeValue(), 100 - c.steps);
    EXPECT_EQ(heard.size(), static_cast<size_t>(c.steps + 1));
    EXPECT_EQ(w.TokensOut(), c.tokens);
    // All the spending happened within one frame, so no token could be reused meanwhile and the
    // idle count equals the number shown.
    w.Seconds(1);  // the tokens land and go back to their pool
    EXPECT_EQ(w.TokensOut(), 0u);
    EXPECT_EQ(coin->IdleCount(), c.tokens);
  }
}

TEST(ResourceSpender, AResourceItCannotSpendIsAnErrorAndChangesNothing) {
  ResourceWorld w;
  auto* coin = w.TokenPool("Coin");
  auto* gem = w.TokenPool("Gem");
  auto* money = w.Variable("money", 10);
  auto payer = w.MakePayer(coin, money, {5, 0, 0});
  // Gems are not in the payer's data. The failed payment and the failed query each log one error,
  // which makes the two expected below, and the coin variable is left alone.
  payer.spender->Spend(gem, 3, nullptr);
  EXPECT_EQ(payer.spender->GetRuntimeIntValue(gem), 0);
  EXPECT_EQ(money->RuntimeValue(), 10);
  EXPECT_EQ(w.log.Errors().size(), 2u);
}

TEST(Unlocker, APartialPaymentStopsAtWhatTheCarrierHasUntilItComesBack) {
  ResourceWorld w;
  auto* coin = w.TokenPool("Coin");
  auto* money = w.Variable("money", 30);
  // Paying 100 over 2 s is 50 a second, so the carrier's 30 last for 0.6 s. The checks at 0.3 and
  // 0.7 s fall before and after that.
  auto spot = w.MakeSpot(coin, 100, 2, false);
  EXPECT_EQ(spot->text->text, "100");  // the price shows before anyone pays
  auto payer = w.MakePayer(coin, money, {10, 0, 0});
  w.Place(payer.inventory, {0, 0, 0});
  w.Seconds(0.3f);  // half way: 0.3 × 2 s in all
  EXPECT_GT(money->RuntimeValue(), 0);
  EXPECT_LT(money->RuntimeValue(), 30);
  w.Seconds(0.4f);
  EXPECT_EQ(money->RuntimeValue(), 0);
  EXPECT_EQ(spot->unlocker->CollectedResource(), 30);
  EXPECT_EQ(spot->text->text, "70");
  // The bar shows the share paid, 30 / 100.
  EXPECT_FLOAT_EQ(spot->bar->fillAmount(), 0.3f);
  EXPECT_EQ(spot->unlocks, 0);
  // What a visit can pay is settled on arrival, so money that comes in later waits for the next
  // visit.
  money->SetRuntimeValue(50);  // earned while staying: not taken
  w.Seconds(1);
  EXPECT_EQ(money->RuntimeValue(), 50);
  w.Place(payer.inventory, {10, 0, 0});
  w.Place(payer.inventory, {0, 0, 0});
  // The new 50 need one second at the same pace. They add to the 30 already paid, giving 80 with
  // 20 still due.
  w.Seconds(2);
  EXPECT_EQ(money->RuntimeValue(), 0);
  EXPECT_EQ(spot->unlocker->CollectedResource(), 80);
  EXPECT_EQ(spot->text->text, "20");
}

TEST(Unlocker, PaidInFullAOneTimeSpotUnlocksOnceAndSwitchesItselfOff) {
  ResourceWorld w;
  auto* coin = w.TokenPool("Coin");
  auto* money = w.Variable("money", 500);
  auto spot = w.MakeSpot(coin, 100, 1.5f, false);
  auto payer = w.MakePayer(coin, money, {10, 0, 0});
  w.Place(payer.inventory, {0, 0, 0});
  // The unlock is due at 1.5 s, between the checks at 1.2 and 1.7 s.
  w.Seconds(1.2f);
  EXPECT_EQ(spot->unlocks, 0);  // still paying: the whole price takes 1.5 s
  w.Seconds(0.5f);
  EXPECT_EQ(spot->unlocks, 1);
  // The carrier has far more than the price, yet exactly 100 is taken.
  EXPECT_EQ(money->RuntimeValue(), 400);
  EXPECT_FALSE(spot->unlocker->sceneObject().activeSelf());
  EXPECT_FLOAT_EQ(spot->bar->fillAmount(), 1.0f);
  EXPECT_EQ(spot->text->text, "0");
  // The payer is still standing there, so a spot that stayed active could start over and unlock a
  // second time.
  w.Seconds(2);
  EXPECT_EQ(spot->unlocks, 1);
}

TEST(Unlocker, AMovingCarrierNeverPaysAndIsLookedAtAgainUntilItStops) {
  ResourceWorld w;
  auto* coin = w.TokenPool("Coin");
  auto* money = w.Variable("money", 50);
  auto spot = w.MakeSpot(coin, 10, 0.5f, false);
  auto payer = w.MakePayer(coin, money, {10, 0, 0}, /*withMover=*/true);
  // Any direction other than zero makes the mover count as walking, even though the test keeps the
  // payer in place.
  payer.mover->OnJoystickUpdate({1, 0});  // walking
  w.Place(payer.inventory, {0, 0, 0});
  w.Seconds(2);
  EXPECT_EQ(money->RuntimeValue(), 50);
  // The arrival is not forgotten. The spot keeps checking the carrier, so it need not leave and
  // come back once it stops.
  EXPECT_TRUE(spot->unlocker->IsWaitingForStillness());
  payer.mover->OnJoystickUpdate({0, 0});  // stops: seen within 0.1 s, then 0.5 s of paying
  // At most 0.1 s to notice the stop and 0.5 s to pay make 0.6 s, so 0.7 s is enough.
  w.Seconds(0.7f);
  EXPECT_EQ(money->RuntimeValue(), 40);
  EXPECT_EQ(spot->unlocks, 1);
}

TEST(Unlocker, ARepeatableSpotIsDueAgainAtTheSameOrARenewedPrice) {
  ResourceWorld w;
  auto* coin = w.TokenPool("Coin");
  auto* money = w.Variable("money", 35);
  auto spot = w.MakeSpot(coin, 10, 0.5f, true);
  auto payer = w.MakePayer(coin, money, {10, 0, 0});
  w.Place(payer.inventory, {0, 0, 0});
  // Three prices of 10 take 0.5 s each and the last 5 coins another 0.25 s, 1.75 s in all. The
  // carrier stays inside throughout, so each new round starts without a new arrival.
  w.Seconds(2.2f);
  // Paid three times over at the same price, then 5 towards the fourth.
  EXPECT_EQ(spot->unlocks, 3);
  EXPECT_EQ(money->RuntimeValue(), 0);
  EXPECT_EQ(spot->unlocker->CollectedResource(), 5);
  EXPECT_TRUE(spot->unlocker->sceneObject().activeSelf());

  // A listener raising the price after each unlock.
  Unlocker* u = spot->unlocker;
  // The price changes while the unlock is still being announced, so the next round must read it
  // after the listeners have run. It goes from 10 to 20, 40 and then 80.
  u->_onUnlocked.AddListener(engine::Delegate<void()>::FromFunction(
      [u] { u->SetRequiredResource(u->RequiredResource() * 2); }));
  money->SetRuntimeValue(100);
  w.Place(payer.inventory, {10, 0, 0});
  w.Place(payer.inventory, {0, 0, 0});
  // Each price takes 0.5 s whatever its size, so the whole run ends in under 2 s. The money goes 5
  // + 20 + 40 = 65, and the remaining 35 go towards the 80.
  w.Seconds(3);
  // The fourth price of 10 (5 more to pay), then 20, then 40; 35 of the 80 after that.
  EXPECT_EQ(spot->unlocks, 6);
  EXPECT_EQ(u->RequiredResource(), 80);
  EXPECT_EQ(u->CollectedResource(), 35);
  EXPECT_EQ(spot->text->text, "45");
  EXPECT_EQ(money->RuntimeValue(), 0);
}

TEST(Unlocker, AFreeSpotUnlocksOncePerVisitOfAStillCarrier) {
  // The repeatable case is the harder one: with nothing to pay, a spot that started over at once
  // would unlock again and again while the carrier stands there.
  for (bool repeatable : {false, true}) {
    SCOPED_TRACE(repeatable);
    ResourceWorld w;
    auto* coin = w.TokenPool("Coin");
    auto* money = w.Variable("money", 7);
    auto spot = w.MakeSpot(coin, 0, 2, repeatable);
    // Paid over price would be 0 / 0 here, so a free spot has to show a full bar by rule.
    EXPECT_FLOAT_EQ(spot->bar->fillAmount(), 1.0f);
    auto payer = w.MakePayer(coin, money, {10, 0, 0});
    w.Place(payer.inventory, {0, 0, 0});
    w.Seconds(1);
    EXPECT_EQ(spot->unlocks, 1);
    EXPECT_EQ(money->RuntimeValue(), 7);
    EXPECT_TRUE(w.log.Errors().empty());
  }
}

}  // namespace
}  // namespace Stackyard::Resources

namespace Stackyard::Resources {
namespace {

TEST(Unlocker, ASecondCarrierTakesTheSpotOverAndTheFirstLeavingChangesNothing) {
  ResourceWorld w;
  auto* coin = w.TokenPool("Coin");
  auto* first = w.Variable("first", 20);
  auto* second = w.Variable("second", 20);
  auto spot = w.MakeSpot(coin, 100, 2, false);
  auto a = w.MakePayer(coin, first, {10, 0, 0});
  // The second payer waits on the other side, so neither is near the spot before it is placed
  // there.
  auto b = w.MakePayer(coin, second, {-10, 0, 0});
  w.Place(a.inventory, {0, 0, 0});
  // At 50 a second about 10 of the first carrier's 20 are paid by now, leaving it part-way when
  // the second arrives.
  w.Seconds(0.2f);
  w.Place(b.inventory, {0.3f, 0, 0});  // takes over: the first stops where it is
  // Measured rather than written as a fixed number, because the exact amount depends on how the
  // frames fall.
  int firstPaid = 20 - first->RuntimeValue();
  EXPECT_GT(firstPaid, 0);
  EXPECT_LT(firstPaid, 20);
  // The spot now serves the second carrier, so the exit of the first must not end that payment.
  w.Place(a.inventory, {10, 0, 0});  // the first leaves: the second goes on paying
  // The second carrier's 20 take 0.4 s, well within this second.
  w.Seconds(1);
  EXPECT_EQ(first->RuntimeValue(), 20 - firstPaid);
  EXPECT_EQ(second->RuntimeValue(), 0);
  // Payments from different carriers add up on the same spot.
  EXPECT_EQ(spot->unlocker->CollectedResource(), firstPaid + 20);
}

// A new price starts from nothing: the payment under way stops, what was paid towards the old
// price goes back to the resource it came from, and a carrier still on the spot pays the new
// price, never more.
TEST(Unlocker, ANewPriceRefundsWhatWasPaidAndTheCarrierOnTheSpotPaysTheNewOne) {
  struct Case {
    int newPrice;
    bool carrierLeft;  // before the new price is set
  } cases[] = {{3, false}, {20, false}, {0, false}, {8, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.newPrice) + (c.carrierLeft ? ", carrier gone" : ""));
    ResourceWorld w;
    auto* coin = w.TokenPool("Coin");
    auto* money = w.Variable("money", 50);
    auto spot = w.MakeSpot(coin, 10, 2, false);
    Unlocker* u = spot->unlocker;
    auto payer = w.MakePayer(coin, money, {10, 0, 0});
    w.Place(payer.inventory, {0, 0, 0});
    w.Seconds(1);  // about half the price paid
    if (c.carrierLeft) w.Place(payer.inventory, {10, 0, 0});
    const int paid = 50 - money->RuntimeValue();
    ASSERT_GT(paid, 0);
    ASSERT_LT(paid, 10);
    ASSERT_EQ(u->CollectedResource(), paid);

    u->SetRequiredResource(c.newPrice);
    EXPECT_EQ(money->RuntimeValue(), 50);
    EXPECT_EQ(u->CollectedResource(), 0);
    EXPECT_EQ(spot->text->text, std::to_string(c.newPrice));
    int lowest = 50;
    for (int f = 0; f < 300 && spot->unlocks == 0; ++f) {
      w.Frame();
      lowest = std::min(lowest, money->RuntimeValue());
    }
    w.Frames(30);
    if (c.carrierLeft) {
      EXPECT_EQ(spot->unlocks, 0);
      EXPECT_EQ(money->RuntimeValue(), 50);
      continue;
    }
    EXPECT_EQ(spot->unlocks, 1);
    EXPECT_EQ(money->RuntimeValue(), 50 - c.newPrice);
    EXPECT_EQ(lowest, 50 - c.newPrice);
  }
}

// Two spots whose triggers overlap, a carrier in both: each payment reads the balance at every
// step, so together they spend what there is and no more, and what each has paid only grows,
// whatever its ease does on the way.
TEST(Unlocker, TwoPaymentsAtOnceShareTheBalanceAndNeverSpendBelowZero) {
  ResourceWorld w;
  auto* coin = w.TokenPool("Coin");
  auto* money = w.Variable("money", 10);
  auto a = w.MakeSpot(coin, 10, 1, false, {0, 0, 0});
  auto b = w.MakeSpot(coin, 10, 1, false, {1.2f, 0, 0});
  a->unlocker->_spendingEase = engine::Ease::InBack;   // dips below its start first
  b->unlocker->_spendingEase = engine::Ease::OutBack;  // overshoots its end
  auto payer = w.MakePayer(coin, money, {10, 0, 0});
  payer.inventory->transform().SetPosition({0.6f, 0, 0});
  int paidA = 0, paidB = 0;
  for (int f = 0; f < 180; ++f) {
    w.Frame();
    SCOPED_TRACE(f);
    ASSERT_GE(money->RuntimeValue(), 0);
    ASSERT_GE(a->unlocker->CollectedResource(), paidA);
    ASSERT_GE(b->unlocker->CollectedResource(), paidB);
    paidA = a->unlocker->CollectedResource();
    paidB = b->unlocker->CollectedResource();
    ASSERT_EQ(money->RuntimeValue() + paidA + paidB, 10);
  }
  EXPECT_EQ(money->RuntimeValue(), 0);
  EXPECT_GT(paidA + paidB, 0);
  EXPECT_LE(a->unlocks + b->unlocks, 1);
}

}  // namespace
}  // namespace Stackyard::Resources
