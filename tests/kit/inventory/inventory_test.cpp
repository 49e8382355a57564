// The carrier inventories: which one a pickable goes to, capacity over all types, the slot of
// each addition, taking by type and at random, the interactor, and the announcements.
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "kit/inventory/inventory_manager.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::Inventory {
namespace {

using Pickables::PickablePoolerSO;
using testing::KitWorld;

// An interactor whose answer a test switches through its open flag. It starts open, so adding it
// changes nothing until a test closes it.
class Gate : public engine::Behaviour, public IInteractor {
  ENGINE_TYPE_NAMED(Gate, "Tests.Kit.Gate", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Gate>& t) { t.Implements<IInteractor>(); }
  bool IsInteractable() const override { return open; }
  bool open = true;
};

class InventoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    carrier = w.Object("Carrier");
    back = w.Object("Back", carrier);
    back->transform().SetLocalPosition({0, 1, 0});
    pocket = w.Object("Pocket", carrier);
  }
  // A manager with a visible grid and an invisible capacity, set up as content would.
  InventoryManager* MakeManager(RowColumnHeight grid, int capacity, bool withGate = false) {
    // The gate goes onto the carrier before the manager, so a manager that looks for its
    // interactor when it is created can already find it.
    if (withGate) gate = carrier->AddComponent<Gate>();
    auto* m = carrier->AddComponent<InventoryManager>();
    // The visible capacity is not set separately; it follows from the grid as rows × columns ×
    // layers, so {2, 2, 3, ...} holds 12. The invisible inventory has no grid and takes a plain
    // number.
    m->visible()._rowColumnHeight = grid;
    m->visible().stackingPoint = &back->transform();
    m->invisible()._capacity = capacity;
    m->invisible().stackingPoint = &pocket->transform();
    // Both announcements go into one trace, marked + and -, so a test can check their order as
    // well as their number. The name is the pool's, which is why the texts read "Ore pool" and not
    // "Ore".
    m->PickableAdded.AddListener(engine::Delegate<void(PickablePoolerSO*)>::FromFunction(
        [this](PickablePoolerSO* t) { trace.push_back("+" + t->name()); }));
    m->PickableRemoved.AddListener(engine::Delegate<void(PickablePoolerSO*)>::FromFunction(
        [this](PickablePoolerSO* t) { trace.push_back("-" + t->name()); }));
    return m;
  }
  // Asks before taking from the pool, so a refusal leaves the pool untouched and no pickable is
  // left without an owner. Tests that ignore the result rely on there being room.
  bool Give(InventoryManager* m, PickablePoolerSO* type) {
    if (!m->CanTakePickable(type)) return false;
    m->AddPickable(type->TakeFromPool());
    return true;
  }

  KitWorld w;
  engine::SceneObject* carrier = nullptr;
  engine::SceneObject* back = nullptr;
  engine::SceneObject* pocket = nullptr;
  Gate* gate = nullptr;
  std::vector<std::string> trace;
};

TEST_F(InventoryTest, VisiblePickablesStackInTheGridAndInvisibleOnesVanishIntoThePoint) {
  PickablePoolerSO* ore = w.MakeType("Ore", true);
  PickablePoolerSO* gem = w.MakeType("Gem", false);
  InventoryManager* m = MakeManager({2, 2, 3, 0.5f, 0.25f}, 5);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Give(m, ore));
  ASSERT_TRUE(Give(m, gem));
  // Long enough for the last flight to end; before that the local positions are still on their way
  // to the slots, and the gem is not yet hidden.
  w.Seconds(0.6f);
  ASSERT_EQ(back->childCount(), 5u);
  // Slot 4 is the first of the second layer; slot 3 the second of the second row.
  EXPECT_TRUE(engine::ApproxEqual(back->child(3)->transform().localPosition(),
                                  engine::Vector3{0.25f, 0, 0.25f}, 1e-4f));
  EXPECT_TRUE(engine::ApproxEqual(back->child(4)->transform().localPosition(),
                                  engine::Vector3{0, 0.5f, 0}, 1e-4f));
  EXPECT_TRUE(back->child(4)->activeSelf());
  // The gem stays a child of the pocket and still counts as carried; only its object is switched
  // off once it arrives.
  ASSERT_EQ(pocket->childCount(), 1u);
  EXPECT_FALSE(pocket->child(0)->activeSelf());
  EXPECT_EQ(m->visible().count(), 5);
  EXPECT_EQ(m->invisible().count(), 1);
  EXPECT_EQ(trace, (std::vector<std::string>{"+Ore pool", "+Ore pool", "+Ore pool", "+Ore pool",
                                             "+Ore pool", "+Gem pool"}));

  Pickables::Pickable* taken = nullptr;
  // Taking has to undo what storing did: the gem is switched on again, loses its parent and
  // appears at the pocket's position, ready for its next holder.
  ASSERT_TRUE(m->TakePickable(gem, taken));
  EXPECT_TRUE(taken->sceneObject().activeSelf());
  EXPECT_EQ(taken->sceneObject().parent(), nullptr);
  EXPECT_TRUE(
      engine::ApproxEqual(taken->transform().position(), pocket->transform().position(), 1e-4f));
  EXPECT_EQ(trace.back(), "-Gem pool");
}

TEST_F(InventoryTest, CapacityCountsEveryTypeTogether) {
  PickablePoolerSO* ore = w.MakeType("Ore");
  PickablePoolerSO* bar = w.MakeType("Bar");
  InventoryManager* m = MakeManager({2, 2, 3, 0.5f, 0.25f}, 1);
  // Two types alternate, six of each, to fill the 2 × 2 × 3 = 12 slots. Neither type comes near 12
  // alone, so the refusals below only follow if the count runs over both; a type not seen before
  // is refused as well.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(Give(m, i % 2 ? ore : bar)) << i;
  EXPECT_FALSE(m->CanTakePickable(ore));
  EXPECT_FALSE(m->CanTakePickable(w.MakeType("New")));
}

TEST_F(InventoryTest, SlotsComeFromTheRunningTotalAndAreNeverRecomputed) {
  PickablePoolerSO* ore = w.MakeType("Ore");
  PickablePoolerSO* bar = w.MakeType("Bar");
  InventoryManager* m = MakeManager({1, 4, 1, 0, 1}, 1);
  Give(m, ore);  // slot 0
  Give(m, bar);  // slot 1
  Give(m, bar);  // slot 2
  Pickables::Pickable* taken = nullptr;
  // The remaining bars keep their places at x = 1 and x = 2; nothing moves up into the gap at slot
  // 0.
  ASSERT_TRUE(m->TakePickable(ore, taken));  // the one in slot 0 leaves; two remain
  Give(m, ore);                              // placed by the count (2), onto a carried one's slot
  w.Seconds(0.6f);
  ASSERT_EQ(back->childCount(), 3u);
  // Children are now bar, bar, ore in order of arrival. The second bar and the new ore both stand
  // at x = 2, which is the overlap this test records as expected behaviour.
  EXPECT_TRUE(engine::ApproxEqual(back->child(1)->transform().localPosition(),
                                  engine::Vector3{2, 0, 0}, 1e-4f));
  EXPECT_TRUE(engine::ApproxEqual(back->child(2)->transform().localPosition(),
                                  engine::Vector3{2, 0, 0}, 1e-4f));
}

TEST_F(InventoryTest, TakingByTypeAndAtRandomFollowsTheStacks) {
  PickablePoolerSO* ore = w.MakeType("Ore");
  PickablePoolerSO* bar = w.MakeType("Bar");
  InventoryManager* m = MakeManager({3, 3, 3, 0.5f, 0.25f}, 5);
  // A pointer that is not null and is never dereferenced. It shows that a failed take writes null
  // to its output instead of leaving the old value there.
  Pickables::Pickable* none = reinterpret_cast<Pickables::Pickable*>(1);
  EXPECT_FALSE(m->TakeRandomPickable(none));
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(m->TakePickable(ore, none));  // never seen
  EXPECT_TRUE(trace.empty());

  Give(m, bar);
  Give(m, ore);
  Give(m, ore);
  EXPECT_TRUE(m->ContainsPickable(ore));
  // At random: always the first type seen that still has one, top first.
  Pickables::Pickable* p = nullptr;
  // Only the visible inventory holds anything here, so the outcome does not hang on a random
  // choice between the two and no seed is needed. Bar was given first and comes out first; its
  // empty stack is then skipped in favour of ore.
  ASSERT_TRUE(m->TakeRandomPickable(p));
  EXPECT_EQ(p->Pool(), bar);
  ASSERT_TRUE(m->TakeRandomPickable(p));
  EXPECT_EQ(p->Pool(), ore);
  ASSERT_TRUE(m->TakePickable(ore, p));
  // The last ore is gone, but its type is still known to the inventory. An emptied stack has to
  // fail just like a type never seen, with null written over the pickable from the previous take.
  EXPECT_FALSE(m->TakePickable(ore, p));
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(m->ContainsPickable(ore));
  EXPECT_TRUE(m->visible().IsEmpty());
}

TEST_F(InventoryTest, RandomTakesPickEitherInventoryHalfTheTime) {
  // The seed makes the sequence of draws repeatable, so the bounds below either hold on each run
  // or fail on each run.
  engine::Random::Seed(7);
  PickablePoolerSO* ore = w.MakeType("Ore", true);
  PickablePoolerSO* gem = w.MakeType("Gem", false);
  InventoryManager* m = MakeManager({10, 10, 10, 0.1f, 0.1f}, 1000);
  int fromInvisible = 0;
  const int rounds = 400;
  for (int i = 0; i < rounds; ++i) {
    Give(m, ore);
    Give(m, gem);
    Pickables::Pickable* p = nullptr;
    ASSERT_TRUE(m->TakeRandomPickable(p));
    fromInvisible += p->Pool() == gem ? 1 : 0;
    // Put the other one back out too, so both stay non-empty by one each round.
    ASSERT_TRUE(m->TakePickable(p->Pool() == gem ? ore : gem, p));
  }
  // An even choice gives about 200 of 400 with a standard deviation of 10, so the limits of 160
  // and 240 lie four deviations out.
  EXPECT_GT(fromInvisible, rounds * 0.4);
  EXPECT_LT(fromInvisible, rounds * 0.6);
}

TEST_F(InventoryTest, AnInteractorThatSaysNoBlocksReceivingButNotTaking) {
  PickablePoolerSO* ore = w.MakeType("Ore");
  InventoryManager* m = MakeManager({2, 2, 2, 0.5f, 0.5f}, 2, true);
  ASSERT_TRUE(Give(m, ore));
  gate->open = false;
  EXPECT_FALSE(m->IsInteractable());
  EXPECT_FALSE(m->CanTakePickable(ore));
  Pickables::Pickable* p = nullptr;
  // The gate is still closed here: it is consulted for receiving only, so others can unload a
  // carrier that currently accepts nothing.
  EXPECT_TRUE(m->TakePickable(ore, p));
  // Without an interactor a carrier always accepts.
  engine::SceneObject* plain = w.Object("Plain");
  auto* other = plain->AddComponent<InventoryManager>();
  EXPECT_TRUE(other->IsInteractable());
}

TEST_F(InventoryTest, ADisabledManagerStaysSilentWhileItsInventoriesWork) {
  PickablePoolerSO* ore = w.MakeType("Ore");
  InventoryManager* m = MakeManager({2, 2, 2, 0.5f, 0.5f}, 2);
  m->SetEnabled(false);
  ASSERT_TRUE(Give(m, ore));
  EXPECT_TRUE(trace.empty());
  m->SetEnabled(true);
  Pickables::Pickable* p = nullptr;
  ASSERT_TRUE(m->TakePickable(ore, p));
  // Only the removal appears. The addition made while the manager was disabled is not announced
  // later, so a listener that keeps its own count from these events would miss it.
  EXPECT_EQ(trace, (std::vector<std::string>{"-Ore pool"}));
}

TEST_F(InventoryTest, ATakenPickableIsNoLongerAnimatedByTheInventory) {
  PickablePoolerSO* gem = w.MakeType("Gem", false);
  InventoryManager* m = MakeManager({2, 2, 2, 0.5f, 0.5f}, 2);
  Give(m, gem);
  w.Seconds(0.2f);  // mid-flight
  Pickables::Pickable* p = nullptr;
  ASSERT_TRUE(m->TakePickable(gem, p));
  // The wait runs past the moment the flight would have ended. If the take had left that tween
  // running, its last step would switch off an object that now belongs to someone else.
  w.Seconds(0.5f);
  EXPECT_TRUE(p->sceneObject().activeSelf())
      << "the flight's end must not hide a pickable already taken";
}

// Which inventory a type belongs in is known from its pool's template only: once the template
// is gone the pool hands nothing out and no inventory takes the type, while what a carrier
// already holds of it stays where it is and is taken out as before.
TEST_F(InventoryTest, APoolThatLostItsTemplateHandsNothingOutAndNoInventoryTakesIt) {
  PickablePoolerSO* gem = w.MakeType("Gem", /*visible=*/false);
  InventoryManager* m = MakeManager({3, 3, 3, 0.5f, 0.25f}, 2);
  Pickables::Pickable* spare = gem->TakeFromPool();
  ASSERT_TRUE(Give(m, gem));
  ASSERT_TRUE(Give(m, gem));  // the pocket is full
  gem->PutBackToPool(spare);  // and one waits idle in the pool
  engine::Destroy(&gem->Template()->sceneObject());
  w.Frame();
  ASSERT_EQ(gem->Template(), nullptr);
  w.log.Clear();

  EXPECT_FALSE(m->CanTakePickable(gem));
  EXPECT_FALSE(Give(m, gem));
  EXPECT_EQ(gem->TakeFromPool(), nullptr);
  EXPECT_EQ(gem->IdleCount(), 1u);
  EXPECT_EQ(m->invisible().count(), 2);
  EXPECT_EQ(m->visible().count(), 0);

  EXPECT_TRUE(m->ContainsPickable(gem));
  Pickables::Pickable* taken = nullptr;
  ASSERT_TRUE(m->TakePickable(gem, taken));
  EXPECT_EQ(m->invisible().count(), 1);
  // Handed in without asking, it is refused with an error and stays the caller's.
  m->AddPickable(taken);
  EXPECT_EQ(m->invisible().count(), 1);
  EXPECT_EQ(m->visible().count(), 0);
  EXPECT_EQ(taken->sceneObject().parent(), nullptr);
  ASSERT_FALSE(w.log.Errors().empty());
  EXPECT_NE(w.log.Errors().back().find("has no template"), std::string::npos);
}

}  // namespace
}  // namespace Stackyard::Inventory
