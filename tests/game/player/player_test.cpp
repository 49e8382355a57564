// The player controller: swings and their hits, building runs, paying, death, and what it
// feeds the animation controller and the pose value.
#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "foundation/events/central_bus.h"
#include "game/economy/chest.h"
#include "game/economy/price.h"
#include "game/events.h"
#include "game/player/brick_provider.h"
#include "game/player/player_character.h"
#include "game/structures/structure_blueprint.h"
#include "tests/game/player_fixture.h"

namespace {

using engine::Vector3;
using State = Player::ActionState;
using Kavel::Events::CentralBus;

// Runs a real Player in a small physics world and measures when things happen and how often.
// PlayerTest owns that world and a recorder that notes coin and death events from the bus; SetUp
// subscribes it before the first frame. Tests place structures or chests in front of the player,
// step frames, often through RunUntil, and compare states, stacks and times. Since anything can
// only be seen at a frame's end, time limits carry a tolerance of a frame or so, at 1/60 s each.
class PlayerEventRecorder : public engine::Behaviour {
  ENGINE_TYPE(PlayerEventRecorder, engine::Behaviour)
 public:
  // One entry per coin, so the size is the number of coins paid and neighbouring entries give the
  // time between two payments.
  std::vector<float> coinUsedTimes;
  int killed = 0;
  void OnCoinUsed(Kavel::Events::CoinUsed&) { coinUsedTimes.push_back(engine::Time::GameTime()); }
  void OnKilled(Kavel::Events::PlayerKilled&) { ++killed; }
};

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec = p.w.Object("Recorder")->AddComponent<PlayerEventRecorder>();
    CentralBus::Subscribe(rec, &PlayerEventRecorder::OnCoinUsed, 0);
    CentralBus::Subscribe(rec, &PlayerEventRecorder::OnKilled, 0);
    // Generous reach, so placing things in front of the player is easy.
    p.Sensor("ChopStartSensor")->radius = 1.5f;
    p.Sensor("ChopSensor")->radius = 1.6f;
    // The sensors have been widened before this frame, so the player already starts with the
    // larger reach.
    p.w.Frame();  // the player starts
  }
  // The recorder belongs to the fixture's world, which is destroyed after TearDown, so it has to
  // leave the bus here while it still exists.
  void TearDown() override {
    CentralBus::Unsubscribe(rec, &PlayerEventRecorder::OnCoinUsed, 0);
    CentralBus::Unsubscribe(rec, &PlayerEventRecorder::OnKilled, 0);
  }
  // Steps frames until `done` holds (at most `limit` seconds); returns the game time then.
  template <class F>
  float RunUntil(F done, float limit = 3) {
    // The condition is tested before each frame, so one that already holds costs no frame. A
    // timeout returns the time as well, so callers have to check afterwards that the condition was
    // really met.
    float end = p.w.time() + limit;
    while (!done() && p.w.time() < end) p.w.Frame();
    return p.w.time();
  }
  engine::AnimationController* Animator() {
    return p.playerObject->GetComponent<engine::AnimationController>();
  }

  player_test::PlayerWorld p;
  PlayerEventRecorder* rec = nullptr;
};

TEST_F(PlayerTest, ASwingHits0_3sInAndTheNextStartsRightAfterIts0_4s) {
  Structure* quarry = p.SpawnStructure("quarry", {0, 0, 1.6f});
  p.w.Frame();  // the quarry starts
  EXPECT_EQ(p.player->currentActionState(), State::Chopping);
  float start = p.w.time();
  // The quarry starts with nine bricks and a hit frees one, so 8 marks the first hit and 7 the
  // second.
  float firstHit = RunUntil([&] { return p.ActiveBricks(*quarry) == 8; });
  EXPECT_GT(firstHit, start + 0.3f - 1e-4f);
  // The hit is seen at the end of a frame, so it may show up to one and a half frames late: 0.3 +
  // 0.025 = 0.325 s at most.
  EXPECT_LE(firstHit, start + 0.3f + 1.5f / 60);
  float secondHit = RunUntil([&] { return p.ActiveBricks(*quarry) == 7; });
  // 0.4 s per swing, plus the frame in which the next one starts.
  EXPECT_NEAR(secondHit - firstHit, 0.4f + 1.0f / 60, 1.5f / 60);
  EXPECT_NEAR(Animator()->GetLayerWeight(1), 1, 1e-5);  // faded in over 0.2 s
  // Nothing in reach any more: the swing ends and the chopping pose fades out.
  quarry->sceneObject().SetActive(false);
  RunUntil([&] { return p.player->currentActionState() == State::Nothing; }, 0.5f);
  EXPECT_EQ(p.player->currentActionState(), State::Nothing);
  // Longer than the 0.2 s fade, so the weight must have reached 0.
  p.w.Seconds(0.25f);
  EXPECT_NEAR(Animator()->GetLayerWeight(1), 0, 1e-5);
  EXPECT_TRUE(p.w.log.Errors().empty());
}

TEST_F(PlayerTest, ASwingCutShortByDeactivationLeavesThePlayerFreeToSwingAgain) {
  Structure* quarry = p.SpawnStructure("quarry", {0, 0, 1.6f});
  p.w.Frame();
  ASSERT_EQ(p.player->currentActionState(), State::Chopping);
  p.playerObject->SetActive(false);
  // Longer than a whole swing of 0.4 s. A hit still pending from the interrupted swing would have
  // come at 0.3 s and left 8 bricks.
  p.w.Seconds(0.5f);
  EXPECT_EQ(p.ActiveBricks(*quarry), 9);  // the interrupted swing never hit
  p.playerObject->SetActive(true);
  p.w.Frame();
  EXPECT_EQ(p.player->currentActionState(), State::Chopping);
  p.w.Seconds(0.35f);
  // The state alone could be left over from the interrupted swing; the missing brick proves that a
  // new one ran. After 0.35 s its hit at 0.3 s is in, while the next could come only at about 0.7
  // s.
  EXPECT_EQ(p.ActiveBricks(*quarry), 8);
}

TEST_F(PlayerTest, AChestInReachAloneStartsSwingsThatHitEveryChestInReach) {
  std::vector<Chest*> chests;
  // The boxes are 0.6 wide and centred at -0.5 and 0.5, so they leave a gap of 0.4 and are two
  // separate targets for one swing.
  for (float x : {-0.5f, 0.5f}) {
    auto* o = p.w.Object("TestChest", p.level);
    o->SetActive(false);
    o->SetLayer(9);
    o->transform().SetPosition({x, 0.3f, 1.3f});
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize({0.6f, 0.6f, 0.6f});
    chests.push_back(o->AddComponent<Chest>());
    chests.back()->collider = box;
    o->SetActive(true);
  }
  p.w.Frame();
  EXPECT_EQ(p.player->currentActionState(), State::Chopping);
  // Between the hit at 0.3 s and the swing's end at 0.4 s. The next 0.1 s passes that end.
  p.w.Seconds(0.35f);
  for (Chest* c : chests) EXPECT_FALSE(c->collider->enabled());  // both were hit
  EXPECT_EQ(Animator()->CurrentStateName(0), "Cheer");           // "Chest" was set
  p.w.Seconds(0.1f);
  EXPECT_EQ(p.player->currentActionState(), State::Nothing);  // opened chests are out of reach
}

TEST_F(PlayerTest, NearAReadyBlueprintItBuildsAndNeverChopsEvenWithoutAWantedBrick) {
  Structure* hut = p.SpawnStructure("hut", {-0.6f, 0, 1.6f});
  Structure* quarry = p.SpawnStructure("quarry", {1.2f, 0, 1.6f});
  p.Reveal(*hut);
  p.w.Seconds(0.45f);  // the swing begun while the blueprint was not yet ready ends
  // The blueprint is up and ready; the stack holds nothing it wants.
  int quarryBricks = p.ActiveBricks(*quarry);
  p.player->SetInventory({p.SpawnBrick("crystal_cube")});
  // Time enough for two full swings, so an unchanged quarry means that none was started.
  p.w.Seconds(1);
  EXPECT_EQ(p.ActiveBricks(*quarry), quarryBricks);
  EXPECT_EQ(p.player->currentActionState(), State::Nothing);
  // A wanted brick arrives: it goes off the stack into the hut.
  Brick* red = p.SpawnBrick("red_long");
  p.player->SetInventory({p.SpawnBrick("crystal_cube"), red});
  p.w.Frame();
  EXPECT_EQ(p.player->currentActionState(), State::Building);
  // SetInventory has replaced the earlier stack, and the red brick leaves it as soon as its step
  // begins. Of the two bricks only the crystal one remains, well before the red one is counted in
  // the hut.
  ASSERT_EQ(p.inventory->Items().size(), 1u);
  EXPECT_NE(p.inventory->Items()[0], red);
  p.w.Seconds(0.5f);
  ASSERT_EQ(hut->Bricks().size(), 1u);
  EXPECT_EQ(hut->Bricks()[0].Get(), red);
  EXPECT_EQ(p.ActiveBricks(*quarry), quarryBricks);
}

TEST_F(PlayerTest, ABlueprintNotYetReadyIsNotBuiltIntoWhenAnotherNearbyIs) {
  Structure* ready = p.SpawnStructure("hut", {-1.2f, 0, 1.6f});
  Structure* waiting = p.SpawnStructure("hut", {1.2f, 0, 1.6f});
  p.Reveal(*ready);
  waiting->BlueprintBought();
  p.w.Seconds(0.75f);  // shown, but not yet for 1.2 s
  ASSERT_TRUE(ready->CanBeBuild());
  ASSERT_FALSE(waiting->CanBeBuild());
  p.player->SetInventory({p.SpawnBrick("red_long")});
  // The waiting blueprint may become ready during this time (0.75 + 0.5 = 1.25 s), but the only
  // brick is off the stack by then, as a step takes its brick when it begins.
  p.w.Seconds(0.5f);
  EXPECT_EQ(ready->Bricks().size(), 1u);
  EXPECT_TRUE(waiting->Bricks().empty());
}

TEST_F(PlayerTest, BuildStepsOfARunFollowTheCurveAndAPauseStartsANewRun) {
  Structure* hut = p.SpawnStructure("hut", {0, 0, 1.6f});
  p.Reveal(*hut);
  // The bricks are spawned one unit apart and 20 units away, clear of each other and of the
  // player, before they are put on the stack.
  auto Fill = [&](int n) {
    std::vector<Brick*> bricks;
    for (int i = 0; i < n; ++i) bricks.push_back(p.SpawnBrick("red_long", {0, 0.25f, 20.0f + i}));
    p.player->SetInventory(bricks);
  };
  const engine::Curve& curve = p.vars->player.buildStrikeToDuration;
  Fill(5);  // the hut takes five of them
  std::vector<float> starts;
  size_t lastCount = 5;
  // A step begins by taking a brick off the stack, so each drop in the count is the start of a
  // step. The drops from 5 to 4 down to 1 to 0 give five start times.
  while (starts.size() < 5 && RunUntil([&] { return p.inventory->Items().size() != lastCount; })) {
    lastCount = p.inventory->Items().size();
    starts.push_back(p.w.time());
    if (lastCount == 0) break;
  }
  ASSERT_EQ(starts.size(), 5u);
  // Five starts enclose four steps. Step i lasts from start i to start i + 1 and is compared with
  // the curve at i, so 0 to 3 are checked.
  for (int i = 0; i + 1 < 5; ++i) {
    float expected = curve.Evaluate(static_cast<float>(i));
    float took = starts[i + 1] - starts[i];
    EXPECT_GE(took, expected) << "step " << i;
    EXPECT_LE(took, expected + 2.5f / 60) << "step " << i;
  }
  EXPECT_EQ(p.player->BuildStrike(), 4);  // the fifth step is still running
  p.w.Seconds(0.4f);
  EXPECT_EQ(p.player->BuildStrike(), 0);  // still near the blueprint, idle for more than 0.1 s
  // A pause of more than 0.1 s (nothing to lay) starts the next run at the curve's beginning.
  Structure* hut2 = p.SpawnStructure("hut", {0, 0, 1.6f});
  // The second hut stands on the same spot, so the first is switched off and only the new one can
  // take bricks.
  hut->sceneObject().SetActive(false);
  p.Reveal(*hut2);
  Fill(2);
  float first = RunUntil([&] { return p.inventory->Items().size() == 1; });
  float second = RunUntil([&] { return p.inventory->Items().empty(); });
  // 0.3 s is the length of a run's first step. Had the run gone on counting from 4, a later point
  // of the curve would set the time.
  EXPECT_GE(second - first, 0.3f);
  EXPECT_LE(second - first, 0.3f + 2.5f / 60);
}

TEST_F(PlayerTest, ABrickCarriedAboveFiveStartsItsFlightFromFive) {
  Structure* hut = p.SpawnStructure("hut", {0, 0, 1.6f});
  p.Reveal(*hut);
  // Lifts the whole stack, so the brick is carried near height 8. Without the limit it would still
  // be far above 5 after a single frame.
  p.inventory->transform().SetLocalPosition({0, 8, -0.5f});
  Brick* brick = p.SpawnBrick("red_long");
  p.player->SetInventory({brick});
  Vector3 carried = brick->transform().position();
  ASSERT_GT(carried.y, 7.9f);
  p.w.Frame();
  ASSERT_EQ(p.player->currentActionState(), State::Building);
  Vector3 now = brick->transform().position();
  EXPECT_LE(now.y, 5 + 1e-4f);
  EXPECT_GT(now.y, 4.0f);  // one frame of flight down from 5
}

struct PayCase {
  // Becomes the end of the test's name, so it must be unique and without spaces or punctuation.
  const char* name;
  int coins;
  bool walking;
  int expectedPaid;
};

class PlayerPayTest : public PlayerTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(PlayerPayTest, PaysCoinByCoinOnlyWhileStandingStill) {
  const PayCase& c = GetParam();
  Structure* hut = p.SpawnStructure("hut", {0, 0, 2.1f});  // its pay area is around the origin
  p.save->saveData.coins = c.coins;
  p.w.Frame();
  Price* tag = hut->PriceTag();
  ASSERT_NE(tag, nullptr);
  ASSERT_EQ(tag->RemainingCost(), 12);
  if (c.walking) {
    // Crosses the pay area from one side to the other without stopping. The walker has coins, so
    // paying nothing can only come from moving.
    p.playerObject->transform().SetPosition({-3, 0, 0});
    p.player->InputHandler({1, 0, 0});
    RunUntil([&] { return p.playerObject->transform().position().x > 3; }, 3);
  } else {
    p.w.Seconds(1);
  }
  // The price tag, the purse and the events must all tell of the same number of coins. With 5
  // coins against a price of 12, the purse is what ends the payment.
  EXPECT_EQ(12 - tag->RemainingCost(), c.expectedPaid);
  EXPECT_EQ(p.save->Coins(), c.coins - c.expectedPaid);
  EXPECT_EQ(static_cast<int>(rec->coinUsedTimes.size()), c.expectedPaid);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerPayTest,
                         ::testing::Values(PayCase{"StandingWithCoins", 5, false, 5},
                                           PayCase{"StandingWithoutCoins", 0, false, 0},
                                           PayCase{"WalkingThrough", 5, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, PaymentWaitsForStandingStillThenGoesAtMostOneCoinPerStepUntilThePriceIsPaid) {
  Structure* hut = p.SpawnStructure("hut", {0, 0, 2.1f});
  // More than the price, so here the price ends the payment and not the purse.
  p.save->saveData.coins = 100;
  // Walk into the area and stop.
  p.playerObject->transform().SetPosition({0, 0, -2});
  p.player->InputHandler({0, 0, 1});
  p.w.Seconds(0.2f);
  p.player->InputHandler({});
  RunUntil([&] { return p.player->currentMoveState() == Player::MoveState::Idle; });
  float stoodStill = p.w.time();
  RunUntil([&] { return !rec->coinUsedTimes.empty(); }, 1);
  ASSERT_FALSE(rec->coinUsedTimes.empty());
  // Payment needs 0.1 s of standing still. The idle state is noticed only at a frame's end, so one
  // frame is allowed for: 0.1 - 0.0167 = 0.083 s.
  EXPECT_GT(rec->coinUsedTimes[0], stoodStill + 0.1f - 1.0f / 60);
  p.w.Seconds(1);
  ASSERT_EQ(rec->coinUsedTimes.size(), 12u);  // the price, and not a coin more
  // A frame of 0.0167 s is shorter than the 0.02 s between coins, so a coin can go at most every
  // second frame. Twelve coins need about 22 frames, or 0.37 s, which fits well into the second
  // above.
  for (size_t i = 1; i < rec->coinUsedTimes.size(); ++i)
    EXPECT_GT(rec->coinUsedTimes[i], rec->coinUsedTimes[i - 1] + 0.02f - 1e-6f);
  EXPECT_EQ(p.save->Coins(), 88);
  EXPECT_EQ(hut->PriceTag()->RemainingCost(), 0);
  p.w.Seconds(1);
  EXPECT_LE(hut->BlueprintAcquiredTime(), p.w.time());  // the paid price revealed the blueprint
  EXPECT_TRUE(p.w.log.Errors().empty());
}

TEST_F(PlayerTest, FallingBelowMinusTwoRaisesPlayerKilledOnceAndStopsTheCharacter) {
  p.playerObject->transform().SetPosition({30, 0, 0});  // beyond the ground's edge
  RunUntil([&] { return !p.player->isAlive(); }, 3);
  EXPECT_FALSE(p.player->isAlive());
  EXPECT_LT(p.playerObject->transform().position().y, -2);
  EXPECT_EQ(rec->killed, 1);
  EXPECT_FALSE(p.player->Character()->enabled());
  float y = p.playerObject->transform().position().y;
  // Another second below the limit must neither raise the event again nor move the player, so the
  // height is compared exactly.
  p.w.Seconds(1);
  EXPECT_EQ(rec->killed, 1);
  EXPECT_EQ(p.playerObject->transform().position().y, y);
}

TEST_F(PlayerTest, TheJoystickSteersAndTheSpeedReachesTheAnimatorAndThePose) {
  auto* pose = p.player->positionAndRotation.Get();
  ASSERT_NE(pose, nullptr);
  p.player->InputHandler({1, 0, 0});
  p.w.Seconds(0.5f);
  float speed = p.player->Character()->currentSpeed();
  EXPECT_NEAR(speed, 5, 0.1f);
  EXPECT_EQ(p.player->currentMoveState(), Player::MoveState::Walk);
  EXPECT_FLOAT_EQ(Animator()->GetFloat(Player::WalkSpeedAF), speed);
  EXPECT_FLOAT_EQ(Animator()->GetFloat(Player::WalkAnimSpeedModAF), 1);
  // The pose is the one of the last physics step.
  EXPECT_NEAR(pose->Value().position.x, p.playerObject->transform().position().x,
              5.0f / 50 + 1e-3f);
  // The tolerance above is the way walked in one physics step: 5 units per second / 50 = 0.1.
  EXPECT_GT(pose->Value().position.x, 1);
  p.player->InputHandler({});
  p.w.Seconds(0.5f);
  EXPECT_EQ(p.player->currentMoveState(), Player::MoveState::Idle);
  // At rest there is no difference left between the last physics step and the frame, so the pose
  // has to match exactly.
  EXPECT_EQ(pose->Value().position, p.playerObject->transform().position());
  EXPECT_EQ(pose->Value().rotation, p.playerObject->transform().rotation());
}

TEST_F(PlayerTest, KeyAFillsTheStackWithCopiesOfTheStructuresBricksInOrder) {
  Structure* quarry = p.SpawnStructure("quarry", {10, 0, 10});
  auto* providerObject = p.w.Object("Provider", p.level);
  providerObject->SetActive(false);
  auto* provider = providerObject->AddComponent<BrickProvider>();
  provider->structure = quarry;
  // The player becomes a child of the provider's object, which names the structure to copy. The
  // quarry stands at (10, 0, 10), out of the player's reach, so no swing takes bricks from it.
  p.playerObject->SetParent(providerObject, true);
  providerObject->SetActive(true);
  // Puts a brick on the stack beforehand: the equal sizes below hold only if the key replaces the
  // stack instead of adding to it.
  p.player->SetInventory({p.SpawnBrick("crystal_cube")});
  p.w.Frame();
  p.w.world.input().QueueKey(engine::Key::A, true);
  p.w.Frame();
  p.w.world.input().QueueKey(engine::Key::A, false);
  auto bricks = quarry->FindBricks();
  auto items = p.inventory->Items();
  ASSERT_EQ(items.size(), bricks.size());
  for (size_t i = 0; i < items.size(); ++i) {
    auto* copy = dynamic_cast<Brick*>(items[i]);
    ASSERT_NE(copy, nullptr);
    // Each item must match its original as a brick and still be an object of its own.
    EXPECT_NE(copy, bricks[i].Get());
    EXPECT_TRUE(copy->CompareBrick(*bricks[i])) << "item " << i;
  }
  EXPECT_EQ(p.ActiveBricks(*quarry), 9);  // the structure keeps its own
}

}  // namespace
