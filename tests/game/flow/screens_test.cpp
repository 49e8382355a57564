// The loading scene and the game's screens: the bar follows the load, the stick's knob follows
// the finger while shown, the hand follows the pointer.
#include <gtest/gtest.h>

#include "engine/animation/animation_controller.h"
#include "engine/camera/camera.h"
#include "engine/ui/rect_layout.h"
#include "foundation/base/ui/ui_manager.h"
#include "foundation/events/central_bus.h"
#include "game/flow/load_scene.h"
#include "game/flow/panels.h"
#include "game/game.h"
#include "tests/testing/test_world.h"

namespace {

using Kavel::Base::UiElementsCollection;
using Kavel::Base::UiManager;
using Kavel::Events::CentralBus;
using Kavel::Events::InputEvent;

// ---- loading scene -----------------------------------------------------------------------------

struct LoaderStub {
  // Made once with the stub and handed out for each request, so a test can set progress or finish
  // the load before the scene has even asked for it.
  std::shared_ptr<engine::AsyncOperation> op = std::make_shared<engine::AsyncOperation>();
  std::vector<std::string> asked;
  LoaderStub() {
    // The hook is shared by the whole program and the lambda captures this stub, so the stub has
    // to outlive the frames in which a loader may call it.
    LoadScene::SceneLoader() = [this](const std::string& name) {
      asked.push_back(name);
      return op;
    };
  }
  // Clearing the hook keeps a later test from calling into a stub that is gone.
  ~LoaderStub() { LoadScene::SceneLoader() = nullptr; }
};

// Tests declare this after the stub: the fake loader is then in place before the first frame, and
// the world is destroyed before the stub.
struct LoadingScene {
  engine::testing::TestWorld w;
  engine::ScreenImage* bar;
  LoadScene* loader;
  LoadingScene() {
    auto* canvas = w.Object("Canvas");
    canvas->AddComponent<engine::Canvas>();
    bar = w.Object("Bar", canvas)->AddComponent<engine::ScreenImage>();
    bar->fillMethod = engine::FillMethod::Horizontal;
    bar->SetFillAmount(0.05f);  // authored start value, to see whether it is written
    loader = canvas->AddComponent<LoadScene>();
    loader->barFill = bar;
  }
};

// Sets a new progress before each frame and reads the bar after it, so one frame has to be enough
// to carry a reading from the operation to the fill.
TEST(LoadSceneTest, TheBarShowsEachReportedProgressUntilTheLoadIsDone) {
  LoaderStub stub;
  LoadingScene scene;
  stub.op->SetProgress(0.3f);
  scene.w.Frame();  // Start: the load is asked for and the first reading shown
  EXPECT_EQ(stub.asked, std::vector<std::string>{"Main"});
  EXPECT_FLOAT_EQ(scene.bar->fillAmount(), 0.3f);
  stub.op->SetProgress(0.6f);
  scene.w.Frame();
  EXPECT_FLOAT_EQ(scene.bar->fillAmount(), 0.6f);
  stub.op->SetProgress(0.9f);
  scene.w.Frame();
  EXPECT_FLOAT_EQ(scene.bar->fillAmount(), 0.9f);
  stub.op->Finish();  // progress 1, done: the bar keeps the last reading
  // Finishing puts progress at 1, yet the bar stays at 0.9, because a reading is not written once
  // the load counts as done. The second frame shows that nothing arrives late.
  scene.w.Frames(2);
  EXPECT_FLOAT_EQ(scene.bar->fillAmount(), 0.9f);
  // The name is asked for once, however many frames the load takes.
  EXPECT_EQ(stub.asked.size(), 1u);
}

// The load is finished before the scene exists, so neither 0.7 nor 1 may reach the bar. The
// authored 0.05 differs from both, which makes a stray write visible.
TEST(LoadSceneTest, ALoadDoneAtTheFirstCheckNeverWritesTheBar) {
  LoaderStub stub;
  stub.op->SetProgress(0.7f);
  stub.op->Finish();
  LoadingScene scene;
  scene.w.Frames(3);
  EXPECT_FLOAT_EQ(scene.bar->fillAmount(), 0.05f);
}

TEST(LoadSceneTest, AFailedLoadShowsTheContentErrorInPlaceOfLoading) {
  LoaderStub stub;
  LoadingScene scene;
  auto* status =
      scene.w.Object("Status", &scene.loader->sceneObject())->AddComponent<engine::Label>();
  status->SetText("Loading...");
  scene.loader->statusLabel = status;
  scene.w.Frame();
  // While the content has no error, a frame leaves the authored text alone.
  EXPECT_EQ(status->text, "Loading...");
  // The background load meets bad content: it never finishes, the content says why.
  EXPECT_THROW(scene.w.world.content().LoadTemplate("templates/no-such.template.json"),
               engine::ContentError);
  scene.w.Frames(2);
  EXPECT_EQ(status->text, "Cannot start, the content has an error:");
  std::string shown;
  // The status label only takes the headline. The details land in other labels under the loader's
  // object, so their texts are joined and searched together, without relying on how many labels
  // there are or in which order.
  for (auto* label : scene.loader->GetComponentsInChildren<engine::Label>())
    if (label != status) shown += label->text + " ";
  EXPECT_NE(shown.find("templates/no-such.template.json: cannot open the file"), std::string::npos)
      << shown;
}

// ---- screens -----------------------------------------------------------------------------------

// A canvas drawn through a camera, with the panel manager and the game's screens as templates.
class ScreensTest : public ::testing::Test {
 protected:
  // The templates are built first, then the canvas is put together while inactive and switched on
  // last. The manager therefore becomes active with its collection, camera and plane distance
  // already set.
  void SetUp() override {
    w.world.input().SetScreenSize({720, 1280});
    auto* camObject = w.Object("UiCamera");
    cam = camObject->AddComponent<engine::Camera>();
    auto* collection = w.world.content().CreateAsset<UiElementsCollection>("screens");
    collection->panels = {GameOver(), Joystick(), Hand()};
    auto* canvasObject = w.Object("Canvas");
    canvasObject->SetActive(false);
    canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::CanvasMode::Camera;
    canvas->camera = cam;
    canvas->planeDistance = 5;
    ui = canvasObject->AddComponent<UiManager>();
    ui->uiElements = collection;
    canvasObject->SetActive(true);
  }

  // The object is switched off before components are added to it, so a template is never active
  // itself; tests work with the overlay or panel that the manager returns.
  engine::SceneObject* Template(const char* name) {
    auto* o = w.Object(name);
    o->SetActive(false);
    return o;
  }
  engine::Ref<Kavel::Base::BasePanel> GameOver() {
    auto* o = Template("GameOver");
    auto* panel = o->AddComponent<GameOverPanel>();
    panel->retryButton = w.Object("Retry", o)->AddComponent<engine::Button>();
    return panel;
  }
  engine::Ref<Kavel::Base::BasePanel> Joystick() {
    auto* o = Template("Joystick");
    auto* stick = o->AddComponent<JoystickOverlay>();
    auto* rimObject = w.Object("Rim", o);
    stick->rim = rimObject->AddComponent<engine::Disc>();
    // A radius other than 1 makes the scaling visible: input 0.5 has to move the knob by 1, not by
    // 0.5.
    stick->rim->radius = 2;
    // The knob is a child of the rim, so its local position is its offset from the rim's centre,
    // and that is what Knob() reads.
    stick->finger = w.Object("Knob", rimObject)->AddComponent<engine::Disc>();
    return stick;
  }
  engine::Ref<Kavel::Base::BasePanel> Hand() {
    auto* o = Template("Hand");
    auto* overlay = o->AddComponent<HandOverlay>();
    auto* handObject = w.Object("Pointer", o);
    auto* layout = handObject->AddComponent<engine::RectLayout>();
    layout->anchorMin = layout->anchorMax = {0, 0};
    // An off-centre pivot tells the fingertip from the middle of the picture: for a size of 80 by
    // 120 it lies at 24 and 108, while the centre would be at 40 and 60.
    layout->pivot = {0.3f, 0.9f};  // the fingertip
    layout->size = {80, 120};
    auto* graph = w.world.content().CreateAsset<engine::AnimationGraph>("hand-graph");
    // The bool starts at 0, so a true reading later can only come from the overlay.
    graph->parameters = {{"Pressed", engine::ParameterType::Bool, 0}};
    overlay->hand = handObject->AddComponent<engine::AnimationController>();
    overlay->hand->graph = graph;
    return overlay;
  }
  static engine::Vector3 Knob(JoystickOverlay* stick) {
    return stick->finger->transform().localPosition();
  }
  // Raises the event straight on the bus, without pointer input. Tests read the knob right after
  // it with no frame between, so they rely on listeners running inside Raise.
  static void Send(float x, float y) { CentralBus::Raise(InputEvent{{}, {x, y}}); }

  engine::testing::TestWorld w;
  engine::Camera* cam = nullptr;
  engine::Canvas* canvas = nullptr;
  UiManager* ui = nullptr;
};

TEST_F(ScreensTest, TheKnobFollowsInputTimesTheRimRadiusOnlyWhileShown) {
  auto* stick = ui->ShowOverlay<JoystickOverlay>();
  ASSERT_NE(stick, nullptr);
  struct Case {
    float x, y;
    engine::Vector3 knob;
  } cases[] = {{0.5f, -0.25f, {1, -0.5f, 0}},
               {1, 0, {2, 0, 0}},
               {0, 0, {0, 0, 0}}};  // the last: finger lifted
  for (auto c : cases) {
    Send(c.x, c.y);
    EXPECT_EQ(Knob(stick), c.knob) << c.x << "," << c.y;
  }
  // Shown again while shown (every level build does it): still one place per event.
  ui->ShowOverlay<JoystickOverlay>();
  Send(0.5f, 0.5f);
  EXPECT_EQ(Knob(stick), (engine::Vector3{1, 1, 0}));
  ui->HideOverlay<JoystickOverlay>();
  // Checked here because the knob's position cannot reveal a doubled subscription: placing it
  // twice gives the same spot. A second show that left a listener behind would leave this count
  // above 0.
  EXPECT_EQ(CentralBus::Bus().ListenerCount<InputEvent>(), 0u);  // both subscriptions gone
  // A hidden stick ignores the event and keeps its last place, 1, 1. After the next show the same
  // event moves it to -1 * 2 = -2.
  Send(-1, 0);
  EXPECT_EQ(Knob(stick), (engine::Vector3{1, 1, 0}));
  ui->ShowOverlay<JoystickOverlay>();
  Send(-1, 0);
  EXPECT_EQ(Knob(stick), (engine::Vector3{-2, 0, 0}));
}

// The stick is destroyed without being hidden first, so its subscription has to end with the
// object and not only through HideOverlay. The frame in between lets the destruction take effect
// before the count is read.
TEST_F(ScreensTest, ADestroyedStickLeavesNoListenerOnTheChannel) {
  auto* stick = ui->ShowOverlay<JoystickOverlay>();
  EXPECT_EQ(CentralBus::Bus().ListenerCount<InputEvent>(), 1u);
  engine::Destroy(&stick->sceneObject());
  w.Frame();
  EXPECT_EQ(CentralBus::Bus().ListenerCount<InputEvent>(), 0u);
  Send(1, 1);
  EXPECT_TRUE(w.log.Errors().empty());
}

TEST_F(ScreensTest, GameOverExposesItsRetryButtonsClick) {
  auto* over = ui->ShowPanel<GameOverPanel>();
  ASSERT_NE(over, nullptr);
  int clicks = 0;
  struct Counter {
    int* n;
    void Hit() { ++*n; }
  } counter{&clicks};
  over->OnRetryClicked().AddListener(&counter, &Counter::Hit);
  over->retryButton->Click();
  EXPECT_EQ(clicks, 1);
  // The listener points at a local variable, so it is taken off before that goes out of scope.
  over->OnRetryClicked().RemoveListener(&counter, &Counter::Hit);
}

TEST_F(ScreensTest, TheHandFollowsThePointerAndShowsPresses) {
  auto* hand = ui->ShowOverlay<HandOverlay>();
  ASSERT_NE(hand, nullptr);
  auto& input = w.world.input();
  input.QueuePointer({200, 900}, true);
  w.Frame();  // Start takes the manager's camera and canvas; Update places the hand
  EXPECT_EQ(hand->uiCam(), cam);
  EXPECT_EQ(hand->uiCanvas(), canvas);
  EXPECT_TRUE(hand->hand->GetBool("Pressed"));
  // The fingertip (the pivot) is under the pointer, in screen pixels.
  auto& pointer = hand->hand->sceneObject();
  // The pivot is worked out from the rectangle's own width and height, so the check holds whatever
  // scale the canvas draws at.
  engine::Rect r = canvas->PixelRectOf(pointer);
  EXPECT_NEAR(r.x + 0.3f * r.width, 200, 0.01f);
  EXPECT_NEAR(r.y + 0.9f * r.height, 900, 0.01f);
  // The depth of 5 is the canvas's planeDistance, which puts the expected point on the canvas
  // plane.
  engine::Vector3 world = cam->ScreenToWorldPoint({200, 900, 5});
  EXPECT_NEAR((hand->pointerWorldPoint() - world).Magnitude(), 0, 1e-4f);
  // Move and release arrive in the same frame, so the hand must still go to the new place although
  // the pointer is no longer down.
  input.QueuePointer({400, 300}, false);
  w.Frame();  // released: false in the first frame after
  EXPECT_FALSE(hand->hand->GetBool("Pressed"));
  r = canvas->PixelRectOf(pointer);
  EXPECT_NEAR(r.x + 0.3f * r.width, 400, 0.01f);
  EXPECT_NEAR(r.y + 0.9f * r.height, 300, 0.01f);
}

}  // namespace
