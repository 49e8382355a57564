// The carried stack: capacity over stacked and incoming items, layout from the items' boxes,
// gliding into gaps, clearing while items are in flight.
#include <gtest/gtest.h>

#include <memory>

#include "game/inventory/inventory.h"
#include "tests/game/structures_fixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using structures_test::BrickWorld;

// A brick world with an inventory on a "Player" object and a counter of its change events. Bricks
// start under the level, so a test can tell a stacked brick by its parent.
struct StackWorld : BrickWorld {
  StackWorld() {
    holder = w.Object("Player", level);
    inventory = holder->AddComponent<Inventory>();
    inventory->stackChanged.AddListener(
        engine::Delegate<void()>::FromFunction([this] { ++changes; }));
  }
  // Makes a brick that has already been picked up, as the inventory gets it. Without a mesh it is
  // the long one, 0.5 high, so such bricks stack with centres at 0.25, 0.75, 1.25 and so on.
  Brick* Loose(Vector3 at, engine::Mesh* mesh = nullptr) {
    Brick* b = MakeBrick(level, at, mesh ? mesh : longMesh, red);
    b->PickedUp();
    return b;
  }
  // Announces a brick the way the pickup does: slot first, then the seek towards it.
  bool Announce(Brick* brick) {
    if (inventory->IsFull()) return false;
    StackSlot slot = inventory->GetWantedLocalPosition(*brick);
    int before = inventory->Count();
    inventory->AddItem(std::make_unique<InventoryTransitionSeek>(*brick, holder->transform(),
                                                                 slot.position, slot.rotation, 0));
    // AddItem returns nothing and may turn the item away, so success is read from the count.
    return inventory->Count() == before + 1;
  }
  engine::SceneObject* holder = nullptr;
  Inventory* inventory = nullptr;
  int changes = 0;
};

TEST(InventoryTest, CapacityCountsIncomingAndStackedUntilAnItemLeaves) {
  StackWorld s;
  s.inventory->maxCount = 3;
  Brick* bricks[4];
  for (int i = 0; i < 4; ++i) bricks[i] = s.Loose({2.0f + i, 0, 0});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.Announce(bricks[i]));
  EXPECT_TRUE(s.inventory->IsFull());
  // Goes past the check in Announce on purpose: a transition added to a full inventory is dropped,
  // and the count stays at 3.
  s.inventory->AddItem(std::make_unique<InventoryTransitionSeek>(
      *bricks[3], s.holder->transform(), Vector3{}, Quaternion::Identity(), 0));
  EXPECT_EQ(s.inventory->Count(), 3);
  // Long enough for all three to land. They move from incoming to stacked, which must leave the
  // total unchanged.
  s.w.Seconds(2);
  EXPECT_EQ(s.inventory->StackCount(), 3);
  EXPECT_EQ(s.inventory->Count(), 3);
  EXPECT_TRUE(s.inventory->IsFull());
  EXPECT_FALSE(s.Announce(bricks[3]));
  s.inventory->RemoveItem(*bricks[1]);
  EXPECT_FALSE(s.inventory->IsFull());
  // Two stacked and one incoming make 3 again, so the two direct adds below bring the count to 5.
  // IsFull therefore has to hold above the limit as well as exactly at it.
  EXPECT_TRUE(s.Announce(bricks[3]));

  // Direct adds pass the capacity; the stack then still reports full.
  s.inventory->AddItem(*s.Loose({0, 0, 5}));
  s.inventory->AddItem(*s.Loose({0, 0, 6}));
  EXPECT_GT(s.inventory->Count(), 3);
  EXPECT_TRUE(s.inventory->IsFull());

  StackWorld unlimited;
  // The largest int stands for no limit.
  EXPECT_EQ(unlimited.inventory->MaxCount(), 2147483647);
  EXPECT_FALSE(unlimited.inventory->IsFull());
}

TEST(InventoryTest, ItemsRestOnEachOtherAndDeepBoxesLieTurned) {
  StackWorld s;
  Brick* low = s.Loose({0, 0, 3}, s.cubeMesh);   // 0.5 high
  Brick* deep = s.Loose({0, 0, 4}, s.deepMesh);  // 0.4 high, longer along z
  Brick* top = s.Loose({0, 0, 5}, s.longMesh);
  s.inventory->AddItem(*low);
  s.inventory->AddItem(*deep);
  EXPECT_EQ(low->sceneObject().parent(), s.holder);
  EXPECT_EQ(low->transform().localPosition(), Vector3(0, 0.25f, 0));
  // The cube's top is at 0.5 and the deep brick is 0.4 high, so its centre is at 0.7 and the top
  // of the stack at 0.9.
  EXPECT_NEAR(deep->transform().localPosition().y, 0.5f + 0.2f, 1e-6f);
  EXPECT_NEAR(Quaternion::Angle(deep->transform().localRotation(), Quaternion::Euler(0, 90, 0)), 0,
              1e-3f);
  EXPECT_EQ(low->transform().localRotation(), Quaternion::Identity());
  EXPECT_FALSE(deep->Collider()->enabled());
  EXPECT_TRUE(deep->Body()->isKinematic());

  // Not announced: above everything stacked and in flight.
  Brick* flying = s.Loose({0, 0, 6}, s.cubeMesh);
  ASSERT_TRUE(s.Announce(flying));
  // An item in flight does not count itself: its own slot stays at 0.9 + 0.25 = 1.15. The next new
  // item goes above it, at 1.65, and a stacked item gets the place it already has.
  EXPECT_NEAR(s.inventory->GetWantedLocalPosition(*flying).position.y, 0.9f + 0.25f, 1e-6f);
  EXPECT_NEAR(s.inventory->GetWantedLocalPosition(*top).position.y, 0.9f + 0.5f + 0.25f, 1e-6f);
  EXPECT_NEAR(s.inventory->GetWantedLocalPosition(*low).position.y, 0.25f, 1e-6f);
}

TEST(InventoryTest, ItemsAboveATakenOneGlideDownAtTwelveUnitsPerSecond) {
  StackWorld s;
  Brick* bricks[4];
  for (int i = 0; i < 4; ++i) s.inventory->AddItem(*(bricks[i] = s.Loose({0, 0, 3.0f + i})));
  // Turned away from its slot so that the snap back is visible after a single frame.
  bricks[3]->transform().SetLocalRotation(Quaternion::Euler(0, 30, 0));
  s.changes = 0;
  s.inventory->RemoveItem(*bricks[1]);
  EXPECT_EQ(s.changes, 1);
  EXPECT_EQ(s.inventory->Items(), (std::vector<InventoryItem*>{bricks[0], bricks[2], bricks[3]}));
  EXPECT_EQ(bricks[1]->sceneObject().parent(), s.holder);  // the caller decides what happens next
  s.w.Frame();
  // One frame at 60 per second moves 0.2. The gap of 0.5 thus closes in the third frame, and the
  // fourth shows that the brick stops at 0.75 without overshooting.
  const float step = 12.0f / 60.0f;
  EXPECT_NEAR(bricks[2]->transform().localPosition().y, 1.25f - step, 1e-5f);
  EXPECT_NEAR(bricks[3]->transform().localPosition().y, 1.75f - step, 1e-5f);
  EXPECT_EQ(bricks[3]->transform().localRotation(), Quaternion::Identity());  // snapped, not glided
  s.w.Frames(3);
  EXPECT_NEAR(bricks[2]->transform().localPosition().y, 0.75f, 1e-6f);

  s.changes = 0;
  s.inventory->RemoveItem(*bricks[1]);  // not in the stack any more
  // The event is raised even when nothing was removed, so listeners cannot take it as proof of a
  // change.
  EXPECT_EQ(s.changes, 1);
}

TEST(InventoryTest, ClearDestroysTheStackButItemsInFlightStillLand) {
  StackWorld s;
  Brick* a = s.Loose({0, 0, 1});
  Brick* b = s.Loose({0, 0, 2});
  s.inventory->AddItem(*a);
  s.inventory->AddItem(*b);
  Brick* flying = s.Loose({0, 0, 8});
  ASSERT_TRUE(s.Announce(flying));
  // Raw pointers would dangle after Clear; these references turn empty once the bricks are
  // destroyed, which happens by the end of the next frame.
  engine::Ref<Brick> ra = a, rb = b;
  s.changes = 0;
  s.inventory->Clear();
  // One event for each stacked brick, not one for the whole call.
  EXPECT_EQ(s.changes, 2);
  EXPECT_FALSE(s.inventory->HasItems());
  s.w.Frame();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  s.w.Seconds(1.5f);
  ASSERT_EQ(s.inventory->StackCount(), 1);
  EXPECT_EQ(s.inventory->Items()[0], flying);
  EXPECT_EQ(flying->sceneObject().parent(), s.holder);
  // The brick was announced for 1.25, above two bricks that are gone by the time it lands, so it
  // has to end in the lowest slot instead.
  EXPECT_NEAR(flying->transform().localPosition().y, 0.25f,
              1e-5f);  // settles into the now empty stack
}

// The transition outlives its brick here. It has to notice that, free the place it held in the
// count and touch nothing of the destroyed object, which would show in the log.
TEST(InventoryTest, ItemDestroyedInFlightIsDropped) {
  StackWorld s;
  Brick* flying = s.Loose({0, 0, 8});
  ASSERT_TRUE(s.Announce(flying));
  engine::Destroy(&flying->sceneObject());
  s.w.Frames(2);
  EXPECT_EQ(s.inventory->Count(), 0);
  EXPECT_TRUE(s.w.log.Errors().empty());
}

}  // namespace
