// The main object and the level mode: the saved level picks the template, death offers a retry
// that rebuilds the level once per click, Q toggles the near and the far camera.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/camera.h"
#include "engine/camera/camera_driver.h"
#include "engine/core/application.h"
#include "engine/core/time.h"
#include "foundation/base/ui_manager.h"
#include "foundation/events/central_bus.h"
#include "game/economy/currency_counter.h"
#include "game/flow/level_mode.h"
#include "game/flow/main.h"
#include "game/flow/panels.h"
#include "game/flow/save_game_manager.h"
#include "game/game.h"
#include "engine/animation/animation_controller.h"
#include "engine/camera/impulse.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/ui_types.h"
#include "foundation/foundation.h"
#include "game/flow/load_scene.h"
#include "tests/testing/test_world.h"

namespace {

namespace fs = std::filesystem;
using Kavel::Base::BasePanel;
using Kavel::Base::CameraSystem;
using Kavel::Base::UiManager;
using Kavel::Events::CentralBus;
using Kavel::Events::PlayerKilled;

// Checks the level mode through what a player would notice: which level is built, which screens
// are up and which camera is live. MainScene assembles the whole scene in its constructor and
// leaves it just before its first frame, so a test can look at the setup first and then call
// w.Frame() to let the mode build its level. After that the tests raise bus events, click panel
// buttons or queue keys, and compare the mode, the UI and the save game. The last test does the
// same on a world loaded from the default content.
engine::WorldSettings TestContent() {
  RegisterGameTypes();
  engine::WorldSettings s = engine::testing::TestWorld::DefaultSettings();
  s.contentRoot = GAME_TEST_CONTENT_DIR;
  return s;
}

// The main scene, made in code: save game, screens, cameras, the main object and its mode.
struct MainScene {
  fs::path dir;
  // TestContent() runs inside this initializer, so the game's types are registered before the
  // world exists and before the constructor body adds components.
  engine::testing::TestWorld w{TestContent()};
  SaveGameManager* save = nullptr;
  UiManager* ui = nullptr;
  CameraSystem* cameras = nullptr;
  Main* main = nullptr;
  LevelMode* mode = nullptr;
  Variables* variables = nullptr;

  explicit MainScene(int savedLevel) {
    // The directory carries the test's name, so different tests do not share a save. Scenes made
    // one after another in the same test do share it, which is why it is emptied before use. The
    // path is set before the save manager is added, so what the manager reads or writes lands
    // there.
    dir = fs::temp_directory_path() /
          ("bricktown-levelmode-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    save = w.Object("SaveGame")->AddComponent<SaveGameManager>();
    // Written straight into the save data before any frame has run, because the first frame picks
    // the level from it.
    save->saveData.level = savedLevel;

    auto* collection = w.world.content().CreateAsset<Kavel::Base::UiElementsCollection>("screens");
    collection->panels = {Screen<IngamePanel>("Ingame"), GameOver(), Done(), Stick(), Coins()};
    auto* canvas = w.Object("Canvas");
    // The canvas stays inactive until uiElements is set, so the UiManager is never active without
    // its screens.
    canvas->SetActive(false);
    canvas->AddComponent<engine::Canvas>();
    ui = canvas->AddComponent<UiManager>();
    ui->uiElements = collection;
    canvas->SetActive(true);

    auto* camObject = w.Object("Camera");
    camObject->AddComponent<engine::Camera>();
    camObject->AddComponent<engine::CameraDriver>();
    auto* rig = w.Object("Cameras");
    // The cameras are in place under the rig before the CameraSystem is added. The third one is
    // there for the toggle test, which needs a far camera the toggle itself does not choose.
    for (const char* name : {"IngameCam", "IngameCamFar", "OverviewFarAway"})
      w.Object(name, rig)->AddComponent<engine::VirtualCamera>();
    cameras = rig->AddComponent<CameraSystem>();

    variables = w.world.content().CreateAsset<Variables>("variables");
    auto* mainObject = w.Object("Main");
    // Same order as for the canvas: the variables, the generator, the cameras and the mode list
    // are all filled in before activation, so nothing starts up half wired.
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

  // Adds a T to a new template and returns it as a plain BasePanel reference. Callers that must
  // hang child objects below the template get it through `out`; the others leave it null.
  template <class T>
  engine::Ref<BasePanel> Screen(const char* name, engine::SceneObject** out = nullptr) {
    auto* o = w.Template(name);
    if (out) *out = o;
    return o->AddComponent<T>();
  }
  engine::Ref<BasePanel> GameOver() {
    engine::SceneObject* o;
    auto panel = Screen<GameOverPanel>("GameOver", &o);
    // The cast holds because Screen has just added exactly this panel type.
    static_cast<GameOverPanel*>(panel.Get())->retryButton = w.Object("Retry", o)->AddComponent<engine::Button>();
    return panel;
  }
  engine::Ref<BasePanel> Done() {
    engine::SceneObject* o;
    auto panel = Screen<GameDonePanel>("Done", &o);
    static_cast<GameDonePanel*>(panel.Get())->nextButton = w.Object("Next", o)->AddComponent<engine::Button>();
    return panel;
  }
  engine::Ref<BasePanel> Stick() {
    engine::SceneObject* o;
    auto panel = Screen<JoystickOverlay>("Stick", &o);
    auto* stick = static_cast<JoystickOverlay*>(panel.Get());
    auto* rim = w.Object("Rim", o);
    stick->rim = rim->AddComponent<engine::Disc>();
    stick->finger = w.Object("Knob", rim)->AddComponent<engine::Disc>();
    return panel;
  }
  engine::Ref<BasePanel> Coins() {
    engine::SceneObject* o;
    auto panel = Screen<CurrencyCounterOverlay>("Coins", &o);
    auto* counterObject = w.Object("Counter", o);
    auto* counter = counterObject->AddComponent<CurrencyCounter>();
    counter->text = w.Object("Text", counterObject)->AddComponent<engine::Label>();
    static_cast<CurrencyCounterOverlay*>(panel.Get())->counter = counter;
    return panel;
  }
  // Looks only at the mode's direct children. A level already replaced but not yet destroyed is
  // still among them, so the count can be 2 between a rebuild and the end of the frame.
  std::vector<Level*> Levels() const {
    std::vector<Level*> out;
    for (auto& child : mode->sceneObject().children())
      if (auto* l = child->GetComponent<Level>()) out.push_back(l);
    return out;
  }
  // Press and release each get a frame of their own. Without the second frame the key would still
  // be down at the next call, and that call would bring no new press.
  void PressQ() {
    w.world.input().QueueKey(engine::Key::Q, true);
    w.Frame();
    w.world.input().QueueKey(engine::Key::Q, false);
    w.Frame();
  }
};

TEST(LevelModeTest, TheFirstFrameBuildsTheSavedLevelAndPutsUpThePlayScreens) {
  // Saved level 2 shows that the number really selects the template. The numbers 4 and 0 must
  // still give a level, and both end at Level1.
  struct Case {
    int saved;
    const char* level;
  } cases[] = {{1, "Level1"}, {4, "Level1"}, {0, "Level1"}, {2, "Level2"}};
  for (auto c : cases) {
    MainScene scene(c.saved);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
    EXPECT_EQ(scene.main->GameController(), scene.main->GetComponent<Kavel::Base::GameModeController>());
    EXPECT_FALSE(scene.mode->sceneObject().activeSelf());  // registered and left until the first frame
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
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(scene.w.log.Errors().empty()) << scene.w.log.Errors().front();
  }
}

TEST(LevelModeTest, EachRetryClickRebuildsTheLevelOnceHoweverOftenThePlayerDied) {
  MainScene scene(1);
  scene.w.Frame();
  Level* first = scene.mode->level();
  // Two deaths before one click: if each death hooked up the retry button again, the click would
  // build two levels and Levels() would return 3 instead of 2.
  CentralBus::Raise(PlayerKilled{});
  CentralBus::Raise(PlayerKilled{});
  auto* over = scene.ui->GetCurrentPanelAs<GameOverPanel>();
  ASSERT_NE(over, nullptr);
  EXPECT_TRUE(scene.ui->IsOverlayActive<JoystickOverlay>());  // the overlays stay up
  EXPECT_EQ(scene.mode->level(), first);                       // nothing else changes on death
  EXPECT_EQ(scene.mode->autoEventHandlers().size(), 1u);

  // No frame runs between the click and the checks below, so the rebuild has to happen inside the
  // click.
  over->retryButton->Click();
  EXPECT_EQ(scene.Levels().size(), 2u);  // the old one goes at the frame's end
  Level* second = scene.mode->level();
  EXPECT_NE(second, first);
  EXPECT_NE(scene.ui->GetCurrentPanelAs<IngamePanel>(), nullptr);
  scene.w.Frame();
  EXPECT_EQ(scene.Levels(), std::vector<Level*>{second});
  EXPECT_EQ(second->transform().position(), (engine::Vector3{0, 0, 0}));

  CentralBus::Raise(PlayerKilled{});
  // The count is still 1 after a rebuild and another death, so handlers do not pile up from level
  // to level.
  EXPECT_EQ(scene.mode->autoEventHandlers().size(), 1u);
  over->retryButton->Click();
  scene.w.Frame();
  EXPECT_EQ(scene.Levels().size(), 1u);
  EXPECT_NE(scene.mode->level(), second);
  // Two retries leave the saved level where it was.
  EXPECT_EQ(scene.save->Level(), 1);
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
  // A toggle that compared with the exact name "IngameCamFar" would go to the far camera here.
  EXPECT_EQ(scene.cameras->GetCurrentCameraName(), "IngameCam");
}

TEST(LevelModeTest, ADoneLevelCountsUpAndNextBuildsTheFollowingOne) {
  MainScene scene(1);
  scene.w.Frame();
  scene.mode->LevelDone();
  EXPECT_EQ(scene.save->Level(), 2);
  auto* done = scene.ui->GetCurrentPanelAs<GameDonePanel>();
  ASSERT_NE(done, nullptr);
  done->nextButton->Click();
  scene.w.Frame();
  // The frame after the click has removed the finished level, so only its successor is left.
  ASSERT_EQ(scene.Levels().size(), 1u);
  EXPECT_EQ(scene.mode->level()->sceneObject().name(), "Level2");
  EXPECT_NE(scene.ui->GetCurrentPanelAs<IngamePanel>(), nullptr);
}

// The shipped content: the loading scene hands over to "Main", whose first frame builds the
// level and puts up the play screens.
TEST(LevelModeTest, TheLoadingSceneStartsTheShippedMainScene) {
  RegisterGameTypes();  // and everything the game stands on
  fs::path dir = fs::temp_directory_path() / "bricktown-levelmode-shipped";
  fs::remove_all(dir);
  engine::Application::SetPersistentDataPath(dir.string());
  {
    // Made without TestContent(), so the content root stays the default. The inner scope destroys
    // the world before the directory is removed.
    engine::testing::TestWorld w;
    w.world.LoadScene("Loading");
    ASSERT_NE(engine::FindFirst<LoadScene>(), nullptr);
    // Leaves room for the scene change and for the first frame of "Main", which builds the level.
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
    // The emptied save directory means no coins have been banked yet.
    EXPECT_EQ(engine::FindFirst<CurrencyCounter>()->text->text, "0");
    // Every screen template is in the collection and loads.
    for (auto* shown : std::vector<BasePanel*>{ui->ShowPanel<MainPanel>(), ui->ShowPanel<GameDonePanel>(),
                                               ui->ShowOverlay<HandOverlay>(), ui->ShowPanel<GameOverPanel>()})
      EXPECT_NE(shown, nullptr);
    CentralBus::Raise(PlayerKilled{});
    // Other panels were shown by hand just before, and retry must still bring the play screen
    // back.
    ui->GetCurrentPanelAs<GameOverPanel>()->retryButton->Click();
    w.Frame();
    EXPECT_NE(ui->GetCurrentPanelAs<IngamePanel>(), nullptr);
    EXPECT_TRUE(w.log.Errors().empty()) << w.log.Errors().front();
  }
  fs::remove_all(dir);
}

}  // namespace
