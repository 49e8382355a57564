// Collectors: the stockpiler's takes and conversions, upgrades and full grid; the recipe
// station's rounds; the shared take timer; the monitor; the editing rules.
#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "kit/pickables/multiple_condition_monitor.h"
#include "kit/pickables/pickable_collector_stockpiler.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::Pickables {
namespace {

using engine::Vector3;
using Inventory::InventoryManager;
using testing::KitWorld;

// Out of reach of the stations, which these tests place at the origin; moving a carrier here ends
// its contact with them.
constexpr Vector3 AWAY{30, 0, 0};

struct StockpilerScene {
  KitWorld w;
  // The pools are made through `w`, and members are initialised in the order they are declared, so
  // `w` has to stay above them.
  PickablePoolerSO* ore = w.MakeType("Ore");
  PickablePoolerSO* bar = w.MakeType("Bar");
  PickableCollectorStockpiler* station = nullptr;
  // Both times are in seconds: modifyingTime for one conversion, `every` for one take. The default
  // grid of 2 × 2 × 2 holds 8 items, more than the tests that use it put in.
  StockpilerScene(float modifyingTime, float every,
                  Inventory::RowColumnHeight grid = {2, 2, 2, 0.3f, 0.6f}) {
    engine::SceneObject* o = w.Station("Smelter", {0, 0, 0});
    auto* ruleset = w.world.content().CreateAsset<PickableCollectorStockpilerRuleset>("rules");
    ruleset->InputPoolerSO = ore;
    ruleset->OutputPoolerSO = bar;
    station = o->AddComponent<PickableCollectorStockpiler>();
    station->_ruleset = ruleset;
    station->RowColumnHeight = grid;
    // The fields are set from code and the rules applied on loading are not run, so this value
    // stays at 0.1 even when a test asks for takes every 0.01 s. The clamping test runs those
    // rules by hand.
    station->JumpDuration = 0.1f;
    station->_unmodifiedStockpilePoint = &w.Object("In", o)->transform();
    station->_modifiedStockpilePoint = &w.Object("Out", o)->transform();
    station->_modifyingTimePerItem = modifyingTime;
    station->_stockpileEveryXSec = every;
  }
};

TEST(StockpilerTest, TakesAtItsPaceAndConvertsWhetherOrNotAnyoneIsThere) {
  StockpilerScene s(1, 0.25f);
  InventoryManager* carrier = s.w.Carrier("Carrier", AWAY);
  s.w.Give(carrier, s.ore, 3);
  s.w.Frame();
  EXPECT_EQ(s.station->UnmodifiedCount(), 0u);
  s.w.Place(carrier, {0, 0, 0});
  s.w.Seconds(0.6f);  // 0.25 s to fill the timer, then one take per 0.25 s (+ a frame)
  // The sum is checked because a conversion moves an item from one count to the other. Takes fall
  // at about 0.25 and 0.5 s, and the third would come at 0.75 s, so 0.6 s leaves room on both
  // sides.
  EXPECT_EQ(s.station->UnmodifiedCount() + s.station->SpawnedCount(), 2u);
  s.w.Place(carrier, AWAY);
  // Two items at 1 s each need about 2 s, and the carrier is away for all of it.
  s.w.Seconds(2.5f);
  EXPECT_EQ(s.station->UnmodifiedCount(), 0u);
  EXPECT_EQ(s.station->SpawnedCount(), 2u) << "conversion goes on after the carrier left";
  EXPECT_EQ(carrier->visible().count(), 1);
  Pickable* product = s.station->GetPickable();
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->Pool(), s.bar);
  EXPECT_EQ(s.ore->IdleCount(), 2u) << "converted items went back to their pool";
}

TEST(StockpilerTest, TwoUpgradesConvertThreeTimesAsFast) {
  // The grid has 27 places, so all nine items fit and only the conversion speed is measured. Two
  // upgrades divide the 2 s by 1 + 2.
  StockpilerScene s(2, 0.01f, {3, 3, 3, 0.3f, 0.6f});
  s.station->Upgrade();
  s.station->Upgrade();
  InventoryManager* carrier = s.w.Carrier("Carrier", {0, 0, 0});
  s.w.Give(carrier, s.ore, 9);
  s.w.Seconds(0.5f);  // every item taken in
  ASSERT_EQ(s.station->UnmodifiedCount() + s.station->SpawnedCount(), 9u);
  // Conversion starts while items are still arriving, so the count is taken here and only the
  // difference is compared. A window of 2 s holds three intervals of 2/3 s.
  size_t before = s.station->SpawnedCount();
  s.w.Seconds(2.0f);
  EXPECT_EQ(s.station->SpawnedCount() - before, 3u) << "one conversion every 2/3 s";
}

TEST(StockpilerTest, AFullUnmodifiedGridStopsTakingButNotConverting) {
  StockpilerScene s(1, 0.05f, {1, 2, 1, 0.3f, 0.6f});
  InventoryManager* carrier = s.w.Carrier("Carrier", {0, 0, 0});
  s.w.Give(carrier, s.ore, 6);
  s.w.Seconds(0.5f);
  // The 1 × 2 × 1 grid holds two items, so the other four stay with the carrier although it
  // remains inside the station and the take interval is only 0.05 s.
  EXPECT_EQ(s.station->UnmodifiedCount(), 2u);
  EXPECT_EQ(carrier->visible().count(), 4);
  s.w.Seconds(1.1f);  // one converted: room for one more, taken at once (the timer stood full)
  // One conversion ends within the 1.6 s that have passed and frees one place. The refill brings
  // the input back to 2 and the carrier down to 3.
  EXPECT_EQ(s.station->SpawnedCount(), 1u);
  EXPECT_EQ(s.station->UnmodifiedCount(), 2u);
  EXPECT_EQ(carrier->visible().count(), 3);
}

TEST(StockpilerTest, JumpDurationIsClampedBelowBothIntervalsWhenLoaded) {
  StockpilerScene s(1, 0.2f);
  s.station->JumpDuration = 1.5f;
  // The rules normally run when the component is loaded from a file, so they are called directly
  // here. The shorter interval is 0.2 s and the result is nine tenths of it, 0.18, so that a jump
  // ends before the next one is due.
  PickableCollectorStockpiler::StaticType().ApplyLoadedRules(*s.station);
  EXPECT_NEAR(s.station->JumpDuration, 0.18f, 1e-5);
}

struct RecipeScene {
  KitWorld w;
  PickablePoolerSO* a = w.MakeType("A");
  // The second argument puts B in the carrier's invisible inventory, while A goes in the visible
  // one. The recipe therefore needs takes from both.
  PickablePoolerSO* b = w.MakeType("B", false);
  PickablePoolerSO* out = w.MakeType("Out");
  PickableCollectorMultipleCondition* station = nullptr;
  // Filled by the two listeners in the order the events arrive. "A pool=1" means that an A was
  // taken and one more is still missing. The listeners hold `this`, so a scene must not be copied
  // or moved.
  std::vector<std::string> trace;
  explicit RecipeScene(float every = 0.1f) {
    engine::SceneObject* o = w.Station("Kitchen", {0, 0, 0});
    auto* ruleset =
        w.world.content().CreateAsset<PickableCollectorMultipleConditionRuleset>("recipe");
    ruleset->TypeCountPairs = {{a, 2}, {b, 1}};
    ruleset->OutputPooler = out;
    o->SetActive(false);  // so the fields are set before it is created
    station = o->AddComponent<PickableCollectorMultipleCondition>();
    station->Ruleset = ruleset;
    station->_modifiedStockpilePoint = &w.Object("Out", o)->transform();
    station->_stockpileEveryXSec = every;
    station->JumpDuration = 0.1f;
    station->Collected.AddListener(engine::Delegate<void(PickablePoolerSO*, int)>::FromFunction(
        [this](PickablePoolerSO* t, int n) {
          trace.push_back(t->name() + "=" + std::to_string(n));
        }));
    station->Produced.AddListener(
        engine::Delegate<void()>::FromFunction([this] { trace.push_back("produced"); }));
    // Activating the object creates the station, which takes its recipe from the ruleset at this
    // point; a ruleset assigned later does not alter what it collects.
    o->SetActive(true);
  }
};

TEST(RecipeCollectorTest, SwallowsWhatIsMissingAndProducesWhenTheRoundIsComplete) {
  RecipeScene s;
  InventoryManager* carrier = s.w.Carrier("Carrier", {0, 0, 0});
  // A comes first in the recipe, but the carrier has none. The station must pass over it and take
  // the one B it needs, leaving the other with the carrier.
  s.w.Give(carrier, s.b, 2);
  s.w.Seconds(1);
  EXPECT_EQ(s.trace, (std::vector<std::string>{"B pool=0"})) << "B is not taken again this round";
  EXPECT_EQ(carrier->invisible().count(), 1);
  s.w.Give(carrier, s.a, 3);
  s.w.Seconds(1);
  // The next round takes in recipe order again: the third A, then the second B.
  EXPECT_EQ(s.trace, (std::vector<std::string>{"B pool=0", "A pool=1", "A pool=0", "produced",
                                               "A pool=1", "B pool=0"}));
  EXPECT_EQ(s.station->SpawnedCount(), 1u);
  // The third A and the second B already count toward the next round, so of 2 A and 1 B only one A
  // is missing.
  EXPECT_EQ(s.station->MissingCount(s.a), 1);
  EXPECT_EQ(s.station->MissingCount(s.b), 0);
  // Time for the last jumps of 0.1 s to land, since a pickable goes back to its pool only after
  // that. All 3 A and 2 B must then be idle.
  s.w.Seconds(0.5f);
  EXPECT_EQ(s.a->IdleCount() + s.b->IdleCount(), 5u) << "swallowed pickables went home";
}

TEST(RecipeCollectorTest, TwoCarriersAdvanceTheOneTakeTimerTogether) {
  RecipeScene s(1);
  InventoryManager* first = s.w.Carrier("First", {0, 0, 0});
  InventoryManager* second = s.w.Carrier("Second", {0.5f, 0, 0});
  s.w.Give(first, s.a, 1);
  s.w.Give(second, s.a, 1);
  s.w.Frame();
  s.w.Seconds(0.55f);  // both tasks add the frame time: the 1 s interval passes in half the time
  EXPECT_EQ(s.trace.size(), 1u);
  // By now about 1.1 s have passed. With a timer of its own for one carrier there would be a
  // single take, while the shared timer has reached its interval twice.
  s.w.Seconds(0.55f);
  EXPECT_EQ(s.trace.size(), 2u);
}

TEST(RecipeCollectorTest, RulesetRejectsATypeNamedTwiceAnEmptyRecipeAndAPairWithoutAType) {
  KitWorld w;
  PickablePoolerSO* a = w.MakeType("A");
  auto* ruleset =
      w.world.content().CreateAsset<PickableCollectorMultipleConditionRuleset>("recipe");
  ruleset->TypeCountPairs = {{a, 1}, {a, 2}};
  // The message gives both indices because either entry may be the wrong one. An empty string, as
  // for the correct recipe below, means that there is no problem.
  EXPECT_EQ(ruleset->Problem(),
            "TypeCountPairs[0] and [1] name the same type; give each type once with its whole "
            "count");
  ruleset->TypeCountPairs = {};
  EXPECT_EQ(ruleset->Problem(),
            "TypeCountPairs: the recipe names no pickable type; give at least one type and count");
  ruleset->TypeCountPairs = {{a, 1}, {nullptr, 1}};
  EXPECT_EQ(ruleset->Problem(), "TypeCountPairs[1] names no pickable type");
  ruleset->TypeCountPairs = {{a, 1}};
  EXPECT_EQ(ruleset->Problem(), "");
  EXPECT_TRUE(ruleset->Contains(a));
  EXPECT_FALSE(ruleset->Contains(w.MakeType("B")));
}

TEST(MultipleConditionMonitorTest, ShowsWhatIsMissingAndResetsAfterEachOutput) {
  RecipeScene s;
  engine::SceneObject* screen = s.w.Object("Monitor", &s.station->sceneObject());
  // Kept inactive until the labels are assigned, because the monitor fills them when it starts.
  // The labels follow the order of the recipe's pairs: A, then B.
  screen->SetActive(false);
  auto* monitor = screen->AddComponent<MultipleConditionMonitor>();
  auto* textA = s.w.Object("A", screen)->AddComponent<engine::Label>();
  auto* textB = s.w.Object("B", screen)->AddComponent<engine::Label>();
  monitor->_itemCountTexts = {textA, textB};
  MultipleConditionMonitor::StaticType().ApplyLoadedRules(*monitor);  // finds the station above it
  screen->SetActive(true);
  EXPECT_EQ(textA->text, "2");
  EXPECT_EQ(textB->text, "1");
  InventoryManager* carrier = s.w.Carrier("Carrier", {0, 0, 0});
  s.w.Give(carrier, s.a, 1);
  s.w.Seconds(0.5f);
  EXPECT_EQ(textA->text, "1");
  s.w.Give(carrier, s.a, 1);
  s.w.Give(carrier, s.b, 1);
  s.w.Seconds(0.5f);
  // The A and B given here complete the round exactly and the carrier has nothing left, so the
  // labels show the full needs of the next round.
  EXPECT_EQ(textA->text, "2");
  EXPECT_EQ(textB->text, "1");
}

TEST(MultipleConditionMonitorTest, ACountMismatchIsReportedAndShowsNothing) {
  RecipeScene s;
  engine::SceneObject* screen = s.w.Object("Monitor");
  screen->SetActive(false);
  auto* monitor = screen->AddComponent<MultipleConditionMonitor>();
  // This monitor is not a child of the station, so the reference is set by hand. The recipe has
  // two pairs and there are three labels, and the monitor has to notice that difference.
  monitor->_pickableCollectorMultipleCondition = s.station;
  std::vector<engine::Label*> texts;
  for (const char* n : {"1", "2", "3"})
    texts.push_back(s.w.Object(n, screen)->AddComponent<engine::Label>());
  monitor->_itemCountTexts = {texts[0], texts[1], texts[2]};
  screen->SetActive(true);
  EXPECT_TRUE(s.w.log.Contains(
      "Not enough text fields to monitor! Add new text fields so monitor can show them"));
  InventoryManager* carrier = s.w.Carrier("Carrier", {0, 0, 0});
  // A take makes the station announce a new count. The labels must stay empty even then, so the
  // monitor has to ignore later changes too and not only skip its first display.
  s.w.Give(carrier, s.a, 1);
  s.w.Seconds(0.5f);
  for (auto* t : texts) EXPECT_EQ(t->text, "");
}

// The recipe is the one the station was created with: a listener swapping the ruleset for a
// shorter one mid-round changes neither the round nor the next; the output type is the new
// ruleset's.
TEST(RecipeCollectorTest, ARulesetSwappedByAListenerLeavesTheRecipeAsItWasCreated) {
  RecipeScene s;
  PickablePoolerSO* other = s.w.MakeType("Other");
  auto* shorter =
      s.w.world.content().CreateAsset<PickableCollectorMultipleConditionRuleset>("shorter");
  shorter->TypeCountPairs = {{s.a, 5}};
  shorter->OutputPooler = other;
  // The swap happens at the first take, while one A and one B are still missing. If the station
  // read its recipe from the ruleset each time, it would now want five A and no B.
  s.station->Collected.AddListener(engine::Delegate<void(PickablePoolerSO*, int)>::FromFunction(
      [&](PickablePoolerSO*, int) { s.station->Ruleset = shorter; }));
  InventoryManager* carrier = s.w.Carrier("Carrier", {0, 0, 0});
  s.w.Give(carrier, s.a, 2);
  s.w.Give(carrier, s.b, 1);
  s.w.Seconds(1);
  EXPECT_EQ(s.trace, (std::vector<std::string>{"A pool=1", "A pool=0", "B pool=0", "produced"}));
  EXPECT_EQ(s.station->MissingCount(s.a), 2);
  EXPECT_EQ(s.station->MissingCount(s.b), 1);
  ASSERT_EQ(s.station->SpawnedCount(), 1u);
  // The output type is read from the ruleset at the moment of producing, so the product comes from
  // the new ruleset's pool although the recipe collected was the old one.
  EXPECT_EQ(s.station->GetPickable()->Pool(), other);
}

}  // namespace
}  // namespace Stackyard::Pickables
