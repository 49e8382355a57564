// The main object and the level mode: the saved level picks the template, death offers a retry
// that rebuilds the level once per click, a fully built level offers the next one, Q toggles the
// near and the far camera.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/animation/animation_controller.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_driver.h"
#include "engine/camera/impulse.h"
#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/ui_types.h"
#include "foundation/base/ui/ui_manager.h"
#include "foundation/events/central_bus.h"
#include "foundation/foundation.h"
#include "game/economy/currency_counter.h"
#include "game/flow/fallen_item_return.h"
#include "game/flow/level_mode.h"
#include "game/flow/load_scene.h"
#include "game/flow/main.h"
#include "game/flow/panels.h"
#include "game/game.h"
#include "game/shared/save_game_manager.h"
#include "tests/game/flow/screens_fixture.h"
#include "tests/testing/test_world.h"

namespace {

namespace fs = std::filesystem;
using Kavel::Base::BasePanel;
using Kavel::Base::CameraSystem;
using Kavel::Base::UiManager;
using Kavel::Events::CentralBus;
using Kavel::Events::PlayerKilled;

engine::WorldSettings TestContent() {
  RegisterGameTypes();
  engine::WorldSettings s = engine::testing::TestWorld::DefaultSettings();
  s.contentRoot = GAME_TEST_CONTENT_DIR;
  return s;
}

// The main scene, made in code: save game, screens, cameras, the main object and its mode.
struct MainScene {
  fs::path dir;
  engine::testing::TestWorld w{TestContent()};
  SaveGameManager* save = nullptr;
  UiManager* ui = nullptr;
  CameraSystem* cameras = nullptr;
  Main* main = nullptr;
  LevelMode* mode = nullptr;
  Variables* variables = nullptr;

  explicit MainScene(int savedLevel) {
    dir = fs::temp_directory_path() /
          ("bricktown-levelmode-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    save = w.Object("SaveGame")->AddComponent<SaveGameManager>();
    save->saveData.level = savedLevel;

    ui = screens_test::Screens(w).MakeUi();

    auto* camObject = w.Object("Camera");
    camObject->AddComponent<engine::Camera>();
    camObject->AddComponent<engine::CameraDriver>();
    auto* rig = w.Object("Cameras");
    for (const char* name : {"IngameCam", "IngameCamFar", "OverviewFarAway"})
      w.Object(name, rig)->AddComponent<engine::VirtualCamera>();
    cameras = rig->AddComponent<CameraSystem>();

    variables = w.world.content().CreateAsset<Variables>("variables");
    auto* mainObject = w.Object("Main");
    mainObject->SetActive(false);
    auto* controller = mainObject->AddComponent<Kavel::Base::GameModeController>();
    main = mainObject->AddComponent<Main>();
    main->variables = variables;
    mode = w.Object("LevelMode", mainObject)->AddComponent<LevelMode>();
    mode->levelGenerator = w.world.content().LoadAsset<LevelGenerator>("assets/levels.asset.json");
    mode->cameraSystem = cameras;
    controller->gameModeList = {mode};
    mainObject->SetActive(true);
  }
  ~MainScene() { fs::remove_all(dir); }

  std::vector<Level*> Levels() const {
    std::vector<Level*> out;
    for (auto& child : mode->sceneObject().children())
      if (auto* l = child->GetComponent<Level>()) out.push_back(l);
    return out;
  }
  void PressQ() {
    w.world.input().QueueKey(engine::Key::Q, true);
    w.Frame();
    w.world.input().QueueKey(engine::Key::Q, false);
    w.Frame();
  }
};

TEST(LevelModeTest, TheFirstFrameBuildsTheSavedLevelAndPutsUpThePlayScreens) {
  struct Case {
    int saved;
    const char* level;
  } cases[] = {{1, "Level1"}, {4, "Level1"}, {0, "Level1"}, {2, "Level2"}};
  for (auto c : cases) {
    MainScene scene(c.saved);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
    EXPECT_EQ(scene.main->GameController(),
              scene.main->GetComponent<Kavel::Base::GameModeController>());
    EXPECT_FALSE(
        scene.mode->sceneObject().activeSelf());  // registered and left until the first frame
    EXPECT_EQ(scene.mode->level(), nullptr);
    scene.w.Frame();
    ASSERT_NE(scene.mode->level(), nullptr) << c.saved;
    EXPECT_EQ(scene.mode->level()->sceneObject().name(), c.level) << c.saved;
    EXPECT_EQ(scene.mode->level()->sceneObject().parent(), &scene.mode->sceneObject());
    EXPECT_EQ(scene.mode->level()->transform().position(), (engine::Vector3{0, 0, 0}));
    EXPECT_NE(scene.ui->GetCurrentPanelAs<IngamePanel>(), nullptr);
    EXPECT_TRUE(scene.ui->IsOverlayActive<JoystickOverlay>());
    EXPECT_TRUE(scene.ui->IsOverlayActive<CurrencyCounterOverlay>());
    EXPECT_EQ(Main::Instance(), scene.main);
    EXPECT_EQ(Main::Instance()->Variables(), scene.variables);
    EXPECT_TRUE(scene.w.log.Errors().empty()) << scene.w.log.Errors().front();
  }
}

TEST(LevelModeTest, EachRetryClickRebuildsTheLevelOnceHoweverOftenThePlayerDied) {
  MainScene scene(1);
  scene.w.Frame();
  Level* first = scene.mode->level();
  CentralBus::Raise(PlayerKilled{});
  CentralBus::Raise(PlayerKilled{});
  auto* over = scene.ui->GetCurrentPanelAs<GameOverPanel>();
  ASSERT_NE(over, nullptr);
  // The coin counter stays up; the stick is neither drawn over the card nor moved under it.
  EXPECT_TRUE(scene.ui->IsOverlayActive<CurrencyCounterOverlay>());
  EXPECT_FALSE(scene.ui->IsOverlayActive<JoystickOverlay>());
  EXPECT_EQ(scene.mode->level(), first);                  // nothing else changes on death
  EXPECT_EQ(scene.mode->autoEventHandlers().size(), 2u);  // restart and retry

  over->retryButton->Click();
  EXPECT_TRUE(scene.ui->IsOverlayActive<JoystickOverlay>());
  EXPECT_EQ(scene.Levels().size(), 2u);  // the old one goes at the frame's end
  Level* second = scene.mode->level();
  EXPECT_NE(second, first);
  EXPECT_NE(scene.ui->GetCurrentPanelAs<IngamePanel>(), nullptr);
  scene.w.Frame();
  EXPECT_EQ(scene.Levels(), std::vector<Level*>{second});
  EXPECT_EQ(second->transform().position(), (engine::Vector3{0, 0, 0}));

  CentralBus::Raise(PlayerKilled{});
  EXPECT_EQ(scene.mode->autoEventHandlers().size(), 2u);
  over->retryButton->Click();
  scene.w.Frame();
  EXPECT_EQ(scene.Levels().size(), 1u);
  EXPECT_NE(scene.mode->level(), second);
  EXPECT_EQ(scene.save->Level(), 1);
}

// The in-game panel's restart rebuilds the level as retry does, and the hint stays until the
// first real drag of the run: not back after a restart, not gone on a lift alone.
TEST(LevelModeTest, RestartRebuildsTheLevelAndTheHintLeavesAfterTheFirstDrag) {
  MainScene scene(1);
  scene.w.Frame();
  auto* ingame = scene.ui->GetCurrentPanelAs<IngamePanel>();
  ASSERT_NE(ingame, nullptr);
  ASSERT_TRUE(ingame->restartButton && ingame->hint);
  Level* first = scene.mode->level();
  EXPECT_NE(first->GetComponent<FallenItemReturn>(), nullptr);
  ingame->restartButton->Click();
  scene.w.Frame();
  EXPECT_EQ(scene.Levels().size(), 1u);
  EXPECT_NE(scene.mode->level(), first);
  EXPECT_EQ(scene.save->Level(), 1);
  EXPECT_EQ(scene.mode->autoEventHandlers().size(), 1u) << "one binding however often it is built";

  EXPECT_TRUE(ingame->hint->activeSelf());
  CentralBus::Raise(Kavel::Events::InputEvent{});  // a lift without a drag
  EXPECT_TRUE(ingame->hint->activeSelf());
  Kavel::Events::InputEvent drag;
  drag.input = {0.4f, 0};
  CentralBus::Raise(drag);
  EXPECT_FALSE(ingame->hint->activeSelf());
  ingame->restartButton->Click();
  scene.w.Frame();
  EXPECT_FALSE(ingame->hint->activeSelf()) << "the hint is gone for the run";
  // A tap on the restart button itself: the finger is the button's, so it steers nothing.
  engine::Rect r = scene.ui->Canvas()->PixelRectOf(ingame->restartButton->sceneObject());
  first = scene.mode->level();
  scene.w.world.input().QueueTouch(1, {r.x + r.width / 2, r.y + r.height / 2}, true);
  scene.w.world.input().QueueTouch(1, {r.x + r.width / 2, r.y + r.height / 2}, false);
  scene.w.Frame();
  EXPECT_NE(scene.mode->level(), first);
}

TEST(LevelModeTest, NoFunctionVibratesWhereThePlatformCan) {
  MainScene scene(1);
  scene.main->NoFunction();  // no motor: nothing happens
  std::vector<int> buzzes;
  engine::Vibration::SetHandler([&](int ms) { buzzes.push_back(ms); });
  scene.main->NoFunction();
  engine::Vibration::SetHandler(nullptr);
  EXPECT_EQ(buzzes, std::vector<int>{Main::VIBRATION_MS});
}

TEST(LevelModeTest, QTogglesBetweenTheNearAndTheFarCamera) {
  MainScene scene(1);
  scene.w.Frame();
  EXPECT_EQ(scene.cameras->GetCurrentCameraName(), "IngameCam");
  scene.PressQ();
  EXPECT_EQ(scene.cameras->GetCurrentCameraName(), "IngameCamFar");
  scene.PressQ();
  EXPECT_EQ(scene.cameras->GetCurrentCameraName(), "IngameCam");
  scene.cameras->CutTo("OverviewFarAway");  // "Far" anywhere in the name counts as far
  scene.w.Frame();
  scene.PressQ();
  EXPECT_EQ(scene.cameras->GetCurrentCameraName(), "IngameCam");
}

// Test level 1 holds two one-brick sheds (free of charge) and two spare bricks that fit them;
// level 2 holds no buildable structure.
struct Sheds {
  std::vector<Structure*> sheds;
  std::vector<Brick*> spares;
  explicit Sheds(Level& level) {
    for (Structure* s : level.GetComponentsInChildren<Structure>(false)) sheds.push_back(s);
    for (Brick* b : level.GetComponentsInChildren<Brick>(false))
      if (b->sceneObject().name().starts_with("Spare")) spares.push_back(b);
  }
};

void BuildShed(MainScene& scene, Structure& shed, Brick& brick) {
  shed.Build(brick);
  scene.w.Frames(30);  // the flight takes a fraction of a second
}

TEST(LevelModeTest, BuildingEveryStructureShowsTheDonePanelOnceAndNextCountsUpOnce) {
  MainScene scene(1);
  scene.w.Frame();
  Sheds level(*scene.mode->level());
  ASSERT_EQ(level.sheds.size(), 2u);
  ASSERT_EQ(level.spares.size(), 2u);
  for (Structure* shed : level.sheds) shed->BlueprintBought();
  scene.w.Frames(150);
  ASSERT_TRUE(level.sheds[0]->CanBeBuild());

  BuildShed(scene, *level.sheds[0], *level.spares[0]);
  EXPECT_TRUE(level.sheds[0]->IsComplete());
  EXPECT_FALSE(scene.mode->IsLevelDone());  // one of two is not enough
  EXPECT_NE(scene.ui->GetCurrentPanelAs<IngamePanel>(), nullptr);

  // Won as the last shed is finished; the done panel covers the level a second later.
  level.sheds[1]->Build(*level.spares[1]);
  for (int frame = 0; frame < 120 && !scene.mode->IsLevelDone(); ++frame) scene.w.Frame();
  ASSERT_TRUE(scene.mode->IsLevelDone());
  CentralBus::Raise(PlayerKilled{});  // a fall once won changes nothing, panel or not
  scene.w.Seconds(LevelMode::DONE_PANEL_DELAY - 0.05f);
  EXPECT_NE(scene.ui->GetCurrentPanelAs<IngamePanel>(), nullptr);
  scene.w.Seconds(0.1f);
  auto* done = scene.ui->GetCurrentPanelAs<GameDonePanel>();
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(scene.save->Level(), 1);                      // the panel shows the level just finished
  EXPECT_EQ(scene.mode->autoEventHandlers().size(), 2u);  // restart and next
  scene.mode->LevelDone();  // already done: no second showing, no second binding
  scene.w.Frames(5);
  EXPECT_EQ(scene.mode->autoEventHandlers().size(), 2u);
  CentralBus::Raise(PlayerKilled{});  // a fall after winning keeps the done panel up
  EXPECT_EQ(scene.ui->GetCurrentPanelAs<GameDonePanel>(), done);

  done->nextButton->Click();
  EXPECT_EQ(scene.save->Level(), 2);
  scene.w.Frame();
  ASSERT_EQ(scene.Levels().size(), 1u);
  EXPECT_EQ(scene.mode->level()->sceneObject().name(), "Level2");
  EXPECT_NE(scene.ui->GetCurrentPanelAs<IngamePanel>(), nullptr);
  EXPECT_FALSE(scene.mode->IsLevelDone());

  done->nextButton->Click();  // the hidden panel's button, clicked while playing, does nothing
  scene.w.Frames(60);
  EXPECT_EQ(scene.save->Level(), 2);
  EXPECT_EQ(scene.mode->level()->sceneObject().name(), "Level2");
  EXPECT_FALSE(scene.mode->IsLevelDone());  // no buildable structure: level 2 never completes
  EXPECT_TRUE(scene.w.log.Errors().empty()) << scene.w.log.Errors().front();
}

TEST(LevelModeTest, RetryAfterAHalfBuiltLevelRebuildsTheSameLevelFromScratch) {
  MainScene scene(1);
  scene.w.Frame();
  Sheds level(*scene.mode->level());
  for (Structure* shed : level.sheds) shed->BlueprintBought();
  scene.w.Frames(150);
  BuildShed(scene, *level.sheds[0], *level.spares[0]);
  CentralBus::Raise(PlayerKilled{});
  scene.ui->GetCurrentPanelAs<GameOverPanel>()->retryButton->Click();
  scene.w.Frame();
  EXPECT_EQ(scene.save->Level(), 1);
  EXPECT_EQ(scene.mode->level()->sceneObject().name(), "Level1");
  Sheds fresh(*scene.mode->level());
  for (Structure* shed : fresh.sheds) EXPECT_FALSE(shed->IsComplete());
  EXPECT_FALSE(scene.mode->IsLevelDone());
}

// The shipped content: the loading scene hands over to "Main", whose first frame builds the
// level and puts up the play screens.
TEST(LevelModeTest, TheLoadingSceneStartsTheShippedMainScene) {
  RegisterGameTypes();  // and everything the game stands on
  fs::path dir = engine::testing::FreshTempDir("bricktown-levelmode-shipped");
  fs::remove_all(dir);
  engine::Application::SetPersistentDataPath(dir.string());
  {
    engine::testing::TestWorld w;
    w.world.LoadScene("Loading");
    ASSERT_NE(engine::FindFirst<LoadScene>(), nullptr);
    w.Frames(4);
    EXPECT_EQ(w.world.activeScene().name(), "Main");
    EXPECT_EQ(engine::FindFirst<LoadScene>(), nullptr);  // went with its scene
    auto* mode = engine::FindFirst<LevelMode>();
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->level(), nullptr);
    EXPECT_EQ(mode->level()->sceneObject().parent(), &mode->sceneObject());
    auto* ui = UiManager::Instance();
    ASSERT_NE(ui, nullptr);
    EXPECT_NE(ui->GetCurrentPanelAs<IngamePanel>(), nullptr);
    EXPECT_TRUE(ui->IsOverlayActive<JoystickOverlay>());
    EXPECT_TRUE(ui->IsOverlayActive<CurrencyCounterOverlay>());
    EXPECT_EQ(mode->cameraSystem->GetCurrentCameraName(), "IngameCam");
    ASSERT_NE(Main::Instance()->Variables(), nullptr);
    EXPECT_EQ(engine::FindFirst<CurrencyCounter>()->text->text, "0");
    // Every screen template is in the collection and loads.
    for (auto* shown :
         std::vector<BasePanel*>{ui->ShowPanel<MainPanel>(), ui->ShowPanel<GameDonePanel>(),
                                 ui->ShowOverlay<HandOverlay>(), ui->ShowPanel<GameOverPanel>()})
      EXPECT_NE(shown, nullptr);
    CentralBus::Raise(PlayerKilled{});
    ui->GetCurrentPanelAs<GameOverPanel>()->retryButton->Click();
    w.Frame();
    EXPECT_NE(ui->GetCurrentPanelAs<IngamePanel>(), nullptr);
    EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();
  }
  fs::remove_all(dir);
}

}  // namespace
