// The coin display: it redraws the saved count on every banked or paid coin, and a reward burst
// counts up as particles arrive, then settles on the expected total.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/camera.h"
#include "engine/core/application.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_layout.h"
#include "foundation/base/ui/ui_manager.h"
#include "foundation/events/central_bus.h"
#include "game/economy/currency_counter.h"
#include "game/shared/save_game_manager.h"
#include "tests/testing/test_world.h"

namespace {

using Kavel::Events::CentralBus;
using Kavel::Events::CoinCollected;
using Kavel::Events::CoinUsed;

class CurrencyCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("bricktown-counter-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    w.world.input().SetScreenSize({720, 1280});
    save = w.Object("Save")->AddComponent<SaveGameManager>();
    auto* camObject = w.Object("Camera");
    cam = camObject->AddComponent<engine::Camera>();

    auto* canvasObject = w.Object("Canvas");
    canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::CanvasMode::Camera;
    canvas->camera = cam;
    canvas->planeDistance = 5;
    overlayObject = w.Object("CoinOverlay", canvasObject);
    overlayObject->SetActive(false);
    overlay = overlayObject->AddComponent<CurrencyCounterOverlay>();
    auto* counterObject = w.Object("Counter", overlayObject);
    auto* layout = counterObject->AddComponent<engine::RectLayout>();
    layout->anchorMin = layout->anchorMax = {1, 1};
    layout->pivot = {1, 1};
    layout->size = {260, 90};
    counter = counterObject->AddComponent<CurrencyCounter>();
    counter->text = w.Object("Text", counterObject)->AddComponent<engine::Label>();
    counter->currencyExplosionFab = BurstTemplate();
    overlay->counter = counter;
  }
  void TearDown() override {
    w.world.FlushDestroyed();
    std::filesystem::remove_all(dir);
  }
  engine::Ref<CurrencyExplosion> BurstTemplate() {
    auto* o = w.Object("BurstTemplate");
    o->SetActive(false);
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->duration = 1;
    ps->gravity = 0;
    ps->startSpeed = 3;
    ps->startLifetime = 3;
    ps->homingSpeed = 12;
    ps->homingResponse = 8;
    ps->arrivalRadius = 0.25f;
    ps->seed = 11;
    return o->AddComponent<CurrencyExplosion>();
  }
  std::string Shown() const { return counter->text->text; }
  // Frames until the counter is idle again (at most `limit`).
  void RunUntilIdle(int limit = 600) {
    for (int i = 0; i < limit && counter->IsCounting(); ++i) w.Frame();
  }

  std::filesystem::path dir;
  engine::testing::TestWorld w;
  SaveGameManager* save = nullptr;
  engine::Camera* cam = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::SceneObject* overlayObject = nullptr;
  CurrencyCounterOverlay* overlay = nullptr;
  CurrencyCounter* counter = nullptr;
};

TEST_F(CurrencyCounterTest, TheOverlayRedrawsTheSavedCountOnEveryCollectedOrPaidCoin) {
  save->AddCoins(12);
  overlay->Show();
  EXPECT_EQ(Shown(), "12");
  save->AddCoins(1);
  CentralBus::Raise(CoinCollected{});
  EXPECT_EQ(Shown(), "13");
  save->UseCoins(1);
  CentralBus::Raise(CoinUsed{});
  EXPECT_EQ(Shown(), "12");
  overlay->Show();  // shown again at the next level build: the same value, twice
  save->AddCoins(5);
  CentralBus::Raise(CoinCollected{});
  EXPECT_EQ(Shown(), "17");
  overlay->SetCount(-3);  // no bound
  EXPECT_EQ(Shown(), "-3");
}

// While a burst counts banked coins up, coins banked or paid meanwhile change the total it
// settles on instead of jumping the number shown; a paid coin still takes one off at once.
TEST_F(CurrencyCounterTest, CoinsBankedOrPaidDuringABurstSettleOnTheSavedCount) {
  save->AddCoins(10);
  overlay->Show();
  save->AddCoins(3);
  overlay->RewardCoins({0, 0, 0}, 3, save->Coins(), cam);  // what the pickup does
  ASSERT_TRUE(counter->IsCounting());
  EXPECT_EQ(Shown(), "10");
  save->AddCoins(1);
  CentralBus::Raise(CoinCollected{});
  EXPECT_EQ(Shown(), "10");
  EXPECT_EQ(counter->cachedTotalAfterReward(), 14);
  save->UseCoins(1);
  CentralBus::Raise(CoinUsed{});
  EXPECT_EQ(Shown(), "9");
  EXPECT_EQ(counter->cachedTotalAfterReward(), 13);
  RunUntilIdle();
  EXPECT_EQ(Shown(), "13");
}

TEST_F(CurrencyCounterTest, ADestroyedOverlayLeavesNoListenerOnTheChannel) {
  overlay->Show();
  EXPECT_EQ(CentralBus::Bus().ListenerCount<CoinCollected>(), 1u);
  engine::Destroy(overlayObject);
  w.Frame();
  EXPECT_EQ(CentralBus::Bus().ListenerCount<CoinCollected>(), 0u);
  EXPECT_EQ(CentralBus::Bus().ListenerCount<CoinUsed>(), 0u);
}

TEST_F(CurrencyCounterTest, InitSetsTheRateAndTheCapFromTheCount) {
  overlay->Show();
  counter->RewardCoins({0, 0, 5}, 5, 100);
  ASSERT_EQ(counter->explosions().size(), 1u);
  engine::ParticleSystem* ps = counter->explosions()[0]->particles();
  EXPECT_FLOAT_EQ(ps->rateOverTime, 7);  // (5 + 2) / 1 s
  EXPECT_EQ(ps->maxParticles, 5);
  // A sibling of the counter, at the given point.
  EXPECT_EQ(counter->explosions()[0]->sceneObject().parent(), counter->sceneObject().parent());
  EXPECT_NEAR((ps->transform().position() - engine::Vector3{0, 0, 5}).Magnitude(), 0, 1e-4f);
}

TEST_F(CurrencyCounterTest, ArrivingParticlesCountUpAndTheDisplaySettlesOnTheTotal) {
  overlay->SetCount(10);
  overlayObject->SetActive(true);
  int starts = 0, dones = 0;
  struct Hooks {
    int *s, *d;
    void Start() { ++*s; }
    void Done() { ++*d; }
  } hooks{&starts, &dones};
  counter->OnCountStart.AddListener(&hooks, &Hooks::Start);
  counter->OnCountDone.AddListener(&hooks, &Hooks::Done);

  // From the screen's lower left to the counter at the top right.
  engine::Vector3 from = canvas->ScreenToCanvasPlane({100, 100});
  counter->RewardCoins(from, 3);  // template value 1: settles on 13
  EXPECT_TRUE(counter->IsCounting());
  EXPECT_EQ(counter->cachedTotalAfterReward(), 13);
  int highest = 10;
  for (int i = 0; i < 600 && counter->IsCounting(); ++i) {
    w.Frame();
    highest = std::max(highest, counter->cachedCoins());
  }
  EXPECT_FALSE(counter->IsCounting());
  EXPECT_GT(highest, 10);  // particles arrived and counted up before the end
  EXPECT_EQ(Shown(), "13");
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(dones, 1);
  w.Frame();
  EXPECT_EQ(engine::FindAll<CurrencyExplosion>().size(), 0u);  // the bursts were destroyed

  // Two rewards in a row: one start, one done, the second total wins.
  counter->RewardCoins(from, 4, 50);
  counter->RewardCoins(from, 2, 40);
  EXPECT_EQ(counter->explosions().size(), 2u);
  RunUntilIdle();
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(dones, 2);
  EXPECT_EQ(Shown(), "40");
  counter->OnCountStart.RemoveListener(&hooks, &Hooks::Start);
  counter->OnCountDone.RemoveListener(&hooks, &Hooks::Done);
}

TEST_F(CurrencyCounterTest, TheFinalTotalWinsWhateverArrived) {
  overlay->SetCount(10);
  overlayObject->SetActive(true);
  engine::ParticleSystem* fab =
      counter->currencyExplosionFab->GetComponent<engine::ParticleSystem>();
  fab->homingSpeed = 0;  // the particles fly off and never reach the counter
  counter->RewardCoins(canvas->ScreenToCanvasPlane({100, 100}), 3);
  RunUntilIdle();
  EXPECT_FALSE(counter->IsCounting());
  EXPECT_EQ(Shown(), "13");
}

TEST_F(CurrencyCounterTest, DisablingTheCounterRemovesItsBurstsAndKeepsItCounting) {
  overlayObject->SetActive(true);
  int dones = 0;
  struct Hooks {
    int* d;
    void Done() { ++*d; }
  } hooks{&dones};
  counter->OnCountDone.AddListener(&hooks, &Hooks::Done);
  counter->SetValue(4);
  counter->RewardCoins(canvas->ScreenToCanvasPlane({100, 100}), 5);
  engine::SceneObject* burst = &counter->explosions()[0]->sceneObject();
  engine::Ref<engine::SceneObject> burstRef = burst;
  counter->SetEnabled(false);
  EXPECT_TRUE(counter->explosions().empty());
  w.Frame();
  EXPECT_TRUE(burstRef.IsNone());
  EXPECT_TRUE(counter->IsCounting());
  EXPECT_EQ(counter->cachedCoins(), 4);  // the pending total is not applied
  EXPECT_EQ(dones, 0);
  counter->OnCountDone.RemoveListener(&hooks, &Hooks::Done);
}

TEST_F(CurrencyCounterTest, TheOverlayStartsABurstWhereAWorldPointAppearsOnTheCanvasPlane) {
  // The overlay converts through the panel manager's canvas.
  auto* collection = w.world.content().CreateAsset<Kavel::Base::UiElementsCollection>("none");
  canvas->sceneObject().SetActive(false);
  auto* ui = canvas->sceneObject().AddComponent<Kavel::Base::UiManager>();
  ui->uiElements = collection;
  canvas->sceneObject().SetActive(true);
  overlayObject->SetActive(true);

  engine::Vector3 world{1, -2, 20};
  overlay->RewardCoins(world, 2, 99, cam);
  ASSERT_EQ(counter->explosions().size(), 1u);
  engine::Vector3 at = counter->explosions()[0]->sceneObject().transform().position();
  engine::Vector3 screen = cam->WorldToScreenPoint(world);
  engine::Vector3 expected = cam->ScreenToWorldPoint({screen.x, screen.y, 5});
  EXPECT_NEAR((at - expected).Magnitude(), 0, 1e-3f);
  EXPECT_EQ(counter->cachedTotalAfterReward(), 99);
}

}  // namespace
