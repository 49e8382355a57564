// The panel manager: panels replace each other, overlays stack, screens are made once.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "foundation/base/ui/ui_manager.h"
#include "tests/testing/test_world.h"

namespace UiTests {
// A screen of a namespace, to see its name in messages.
class NamedOverlay : public Kavel::Base::BasePanel {
  ENGINE_TYPE(NamedOverlay, Kavel::Base::BasePanel)
};
}  // namespace UiTests

namespace {

using Kavel::Base::BasePanel;
using Kavel::Base::UiElementsCollection;
using Kavel::Base::UiManager;

// The screens of all tests write to this one list. It outlives a single test, so SetUp has to
// empty it or lines of an earlier test would spoil the exact comparisons.
struct ScreenLog {
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
};

// The base call comes first, so a line is logged only after the base class has done its part. The
// stringized name and the suffix join into one literal, for example UiTestIngamePanel:Show.
#define TEST_SCREEN(Name)                          \
  class Name : public BasePanel {                  \
    ENGINE_TYPE(Name, BasePanel)                   \
   public:                                         \
    void Show() override {                         \
      BasePanel::Show();                           \
      ScreenLog::Lines().push_back(#Name ":Show"); \
    }                                              \
    void Hide() override {                         \
      BasePanel::Hide();                           \
      ScreenLog::Lines().push_back(#Name ":Hide"); \
    }                                              \
  };
// SetUp puts templates of the first four screens into the collection. UiTestHandOverlay is left
// out on purpose: asking for it takes the path of a missing template.
TEST_SCREEN(UiTestIngamePanel)
TEST_SCREEN(UiTestGameOverPanel)
TEST_SCREEN(UiTestJoystickOverlay)
TEST_SCREEN(UiTestCoinOverlay)
TEST_SCREEN(UiTestHandOverlay)
#undef TEST_SCREEN

class UiManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenLog::Lines().clear();
    auto* collection = w.world.content().CreateAsset<UiElementsCollection>("screens");
    collection->panels = {Template<UiTestIngamePanel>(), Template<UiTestGameOverPanel>(),
                          Template<UiTestJoystickOverlay>(), Template<UiTestCoinOverlay>()};
    auto* canvasObject = w.Object("Canvas");
    // The canvas object stays inactive until uiElements is assigned, so the manager never becomes
    // active without its collection.
    canvasObject->SetActive(false);
    canvasObject->AddComponent<engine::Canvas>();
    ui = canvasObject->AddComponent<UiManager>();
    ui->uiElements = collection;
    canvasObject->SetActive(true);
    // Cleared a second time, so that a test sees nothing but the calls it makes itself.
    ScreenLog::Lines().clear();
  }
  // A template: an inactive object with the screen on its root.
  template <class T>
  engine::Ref<BasePanel> Template() {
    auto* o = w.Object(T::StaticType().name() + "Template");
    // Switched off before the screen is added, so the template itself never counts as a shown
    // screen.
    o->SetActive(false);
    return o->template AddComponent<T>();
  }
  // A snapshot in child order, which is also the drawing order: the front is drawn lowest. It does
  // not follow later changes, so call it again after a reorder.
  std::vector<engine::SceneObject*> Children() {
    std::vector<engine::SceneObject*> out;
    for (auto& c : ui->sceneObject().children()) out.push_back(c.get());
    return out;
  }
  engine::testing::TestWorld w;
  UiManager* ui = nullptr;
};

// Showing the panel that is already current is not skipped: it is hidden and shown again, which
// gives Show, Hide, Show on the same instance.
TEST_F(UiManagerTest, ShowingAPanelTwiceMakesOneInstanceHiddenAndShownAgain) {
  auto* first = ui->ShowPanel<UiTestIngamePanel>();
  auto* second = ui->ShowPanel<UiTestIngamePanel>();
  EXPECT_EQ(first, second);
  EXPECT_EQ(Children().size(), 1u);
  EXPECT_EQ(ScreenLog::Lines(),
            (std::vector<std::string>{"UiTestIngamePanel:Show", "UiTestIngamePanel:Hide",
                                      "UiTestIngamePanel:Show"}));
  EXPECT_EQ(ui->GetCurrentPanel(), first);
  EXPECT_TRUE(first->sceneObject().activeInHierarchy());
  // The instance is parented directly to the manager's own object, not to the template's parent.
  EXPECT_EQ(&first->sceneObject().parent()->transform(), &ui->transform());
}

TEST_F(UiManagerTest, AnotherPanelReplacesTheCurrentOneAndGoesBelowTheOverlays) {
  auto* ingame = ui->ShowPanel<UiTestIngamePanel>();
  auto* joystick = ui->ShowOverlay<UiTestJoystickOverlay>();
  auto* coins = ui->ShowOverlay<UiTestCoinOverlay>();
  auto* over = ui->ShowPanel<UiTestGameOverPanel>();
  // The replaced panel is switched off but not destroyed, so the pointer is still good here.
  EXPECT_FALSE(ingame->sceneObject().activeSelf());
  EXPECT_TRUE(over->sceneObject().activeSelf());
  EXPECT_EQ(ui->GetCurrentPanel(), over);
  EXPECT_EQ(Children().front(), &over->sceneObject());  // drawn below everything
  EXPECT_TRUE(ui->IsOverlayActive<UiTestJoystickOverlay>());
  EXPECT_TRUE(ui->IsOverlayActive<UiTestCoinOverlay>());
  // The coin overlay, made later, is drawn above the joystick until pushed.
  auto c = Children();
  // Both searches run over the one snapshot c, because iterators from two separate Children()
  // calls could not be compared.
  EXPECT_LT(std::find(c.begin(), c.end(), &joystick->sceneObject()),
            std::find(c.begin(), c.end(), &coins->sceneObject()));
  ui->PushOverlayToFront<UiTestJoystickOverlay>();
  EXPECT_EQ(Children().back(), &joystick->sceneObject());
  ui->HideAllOverlays();
  EXPECT_FALSE(ui->IsOverlayActive<UiTestJoystickOverlay>());
  EXPECT_EQ(ui->GetCurrentPanel(), over);  // panels untouched
}

TEST_F(UiManagerTest, MissingTemplatesAndExactTypeLookups) {
  ui->HideOverlay<UiTestHandOverlay>();  // never shown: nothing
  EXPECT_EQ(ui->GetOverlay<UiTestHandOverlay>(), nullptr);
  EXPECT_EQ(ui->ShowOverlay<UiTestHandOverlay>(), nullptr);
  // Three calls for a screen without a template leave one error: hiding and getting stay quiet,
  // and the show logs.
  EXPECT_EQ(w.log.Errors(),
            (std::vector<std::string>{"Panel of type UiTestHandOverlay does not exist in list"}));
  auto* ingame = ui->ShowPanel<UiTestIngamePanel>();
  BasePanel* base = nullptr;
  // The lookup wants the exact type. The current panel derives from BasePanel, yet asking for
  // BasePanel fails, while GetCurrentPanelAs below accepts the base class.
  EXPECT_FALSE(ui->TryGetCurrentPanel<BasePanel>(base));
  UiTestIngamePanel* exact = nullptr;
  EXPECT_TRUE(ui->TryGetCurrentPanel<UiTestIngamePanel>(exact));
  EXPECT_EQ(exact, ingame);
  EXPECT_EQ(ui->GetCurrentPanelAs<BasePanel>(), ingame);
  // A type first asked for as an overlay is a different instance from the panel of that type.
  auto* asOverlay = ui->ShowOverlay<UiTestIngamePanel>();
  EXPECT_NE(asOverlay, ingame);
}

TEST_F(UiManagerTest, TheMissingScreenMessageNamesTheNamespace) {
  // This type is not in the collection either. The message writes its C++ scope with a dot instead
  // of two colons.
  EXPECT_EQ(ui->ShowOverlay<UiTests::NamedOverlay>(), nullptr);
  EXPECT_EQ(
      w.log.Errors(),
      (std::vector<std::string>{"Panel of type UiTests.NamedOverlay does not exist in list"}));
}

TEST_F(UiManagerTest, AScreenDestroyedElsewhereIsMadeOnceMoreAndFoundAgain) {
  auto* overlay = ui->ShowOverlay<UiTestJoystickOverlay>();
  auto* panel = ui->ShowPanel<UiTestIngamePanel>();
  engine::Destroy(&overlay->sceneObject());
  engine::Destroy(&panel->sceneObject());
  // The frame lets the destruction take effect before the manager is asked. The old overlay and
  // panel pointers must not be used after it.
  w.Frame();
  EXPECT_EQ(ui->GetOverlay<UiTestJoystickOverlay>(), nullptr);
  EXPECT_FALSE(ui->IsOverlayActive<UiTestJoystickOverlay>());

  auto* again = ui->ShowOverlay<UiTestJoystickOverlay>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ui->GetOverlay<UiTestJoystickOverlay>(), again);
  EXPECT_TRUE(ui->IsOverlayActive<UiTestJoystickOverlay>());
  EXPECT_EQ(ui->ShowOverlay<UiTestJoystickOverlay>(), again);  // not remade on every show
  ui->HideOverlay<UiTestJoystickOverlay>();
  EXPECT_FALSE(ui->IsOverlayActive<UiTestJoystickOverlay>());

  auto* panelAgain = ui->ShowPanel<UiTestIngamePanel>();
  ASSERT_NE(panelAgain, nullptr);
  EXPECT_EQ(ui->ShowPanel<UiTestIngamePanel>(), panelAgain);
  EXPECT_EQ(ui->GetCurrentPanel(), panelAgain);
  // One overlay and one panel: the destroyed instances are gone, and the repeated shows added no
  // more.
  EXPECT_EQ(Children().size(), 2u);
}

}  // namespace
