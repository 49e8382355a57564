// The pickup: loose bricks fly onto the stack while it has room, coins are drawn in and banked,
// and the white outline flashes after the last banked coin.
#include <gtest/gtest.h>

#include "foundation/events/central_bus.h"
#include "game/events.h"
#include "tests/game/player_fixture.h"

namespace {

using engine::Vector3;
using Kavel::Events::CentralBus;

class PickupEventRecorder : public engine::Behaviour {
  ENGINE_TYPE(PickupEventRecorder, engine::Behaviour)
 public:
  int collected = 0;
  void OnCollected(Kavel::Events::CoinCollected&) { ++collected; }
};

class PickupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec = p.w.Object("Recorder")->AddComponent<PickupEventRecorder>();
    CentralBus::Subscribe(rec, &PickupEventRecorder::OnCollected, 0);
    pickup = p.playerObject->GetComponentInChildren<PlayerPickupBehaviour>();
    outline = p.playerObject->GetComponent<engine::Outline>();
    p.w.Frames(10);  // started and standing
  }
  void TearDown() override { CentralBus::Unsubscribe(rec, &PickupEventRecorder::OnCollected, 0); }

  // A brick chopped free in this frame that lies still on the ground where it was freed.
  Brick* LooseBrick(Vector3 at) {
    Brick* b = p.SpawnBrick("red_cube", at);
    b->SetChoppedFree(at + Vector3{0, -1, 0});
    b->Body()->SetVelocity({});
    b->Body()->SetAngularVelocity({});
    return b;
  }
  Coin* StillCoin(Vector3 at) {
    Coin* c = engine::Instantiate(*p.coinFab, at, engine::Quaternion::Identity(), p.level);
    c->Body()->SetKinematic(true);
    return c;
  }
  Vector3 AttractionPoint() { return pickup->transform().position() + Vector3{0, 1, 0}; }

  player_test::PlayerWorld p;
  PickupEventRecorder* rec = nullptr;
  PlayerPickupBehaviour* pickup = nullptr;
  engine::Outline* outline = nullptr;
};

TEST_F(PickupTest, LooseBricksAreTakenAfterTheirSecondEachIntoTheNextSlotWhileThereIsRoom) {
  ASSERT_NE(pickup, nullptr);
  p.inventory->maxCount = 2;
  std::vector<Brick*> bricks{LooseBrick({1.2f, 0.25f, 0}), LooseBrick({-1.2f, 0.25f, 0}),
                             LooseBrick({0, 0.25f, -1.4f})};
  p.w.Seconds(0.9f);
  EXPECT_EQ(p.inventory->Count(), 0);  // freed less than a second ago
  p.w.Seconds(0.2f);
  EXPECT_EQ(p.inventory->Count(), 2);  // full: the third stays where it lies
  p.w.Seconds(1);
  ASSERT_EQ(p.inventory->StackCount(), 2);
  int left = 0;
  for (Brick* b : bricks)
    if (b->CanBePickedUp()) ++left;
  EXPECT_EQ(left, 1);
  // Room is made: the last one comes too, above the others.
  p.inventory->maxCount = 3;
  p.w.Frame();
  EXPECT_EQ(p.inventory->Count(), 3);
  p.w.Seconds(1);
  auto items = p.inventory->Items();
  ASSERT_EQ(items.size(), 3u);
  for (size_t i = 1; i < items.size(); ++i)
    EXPECT_GE(items[i]->transform().localPosition().y,
              items[i - 1]->transform().localPosition().y + 0.49f)
        << i;
}

TEST_F(PickupTest, SeveralLooseBricksInOneFrameGetSlotsAboveEachOther) {
  for (int i = 0; i < 4; ++i) LooseBrick({-1.5f + i, 0.25f, 1.2f});
  p.w.Seconds(0.98f);
  for (int i = 0; i < 10 && p.inventory->Count() == 0; ++i) p.w.Frame();
  EXPECT_EQ(p.inventory->Count(), 4);  // all in the same frame
  // Each announced brick is counted for the next one's slot.
  auto* probe = p.SpawnBrick("red_cube");
  EXPECT_NEAR(p.inventory->GetWantedLocalPosition(*probe).position.y, 0.25f + 4 * 0.5f, 1e-4f);
}

TEST_F(PickupTest, CoinsCloserThanHalfAUnitAreBankedAndTheOutlineFlashesAfterTheLast) {
  ASSERT_NE(outline, nullptr);
  EXPECT_FALSE(outline->enabled());
  Vector3 target = AttractionPoint();
  Coin* rim = StillCoin(target + Vector3{0.5f, 0, 0});  // exactly 0.5 away: drawn, not banked
  std::vector<engine::Ref<Coin>> close;
  for (float d : {0.1f, 0.2f, 0.3f}) close.push_back(StillCoin(target + Vector3{0, 0, d}));
  p.save->saveData.coins = 7;
  // New colliders are seen once the physics world has stepped with them.
  for (int i = 0; i < 5 && rec->collected == 0; ++i) p.w.Frame();
  float banked = p.w.time();
  EXPECT_EQ(p.save->Coins(), 10);
  EXPECT_EQ(rec->collected, 3);
  EXPECT_TRUE(outline->enabled());
  p.w.Frame();
  for (auto& c : close) EXPECT_FALSE(c);  // destroyed
  ASSERT_TRUE(engine::Ref<Coin>(rim));
  EXPECT_EQ(rim->transform().position(),
            (target + Vector3{0.5f, 0, 0}));  // its seek delay is not over yet
  // On for blinkDuration (0.1 s) after that frame.
  for (int frame = 0; frame < 10 && p.w.time() < banked + 0.08f; ++frame) p.w.Frame();
  EXPECT_TRUE(outline->enabled());
  p.w.Frames(2);
  EXPECT_FALSE(outline->enabled());
  // Once its delay has passed the rim coin is pulled in and banked too.
  p.w.Seconds(1);
  EXPECT_EQ(p.save->Coins(), 11);
  EXPECT_EQ(rec->collected, 4);
}

}  // namespace
