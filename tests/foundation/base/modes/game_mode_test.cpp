// Game modes: registration by exact type, the enter-before-exit switch, and auto bindings.
#include "foundation/base/modes/game_mode_controller.h"

#include <gtest/gtest.h>

#include "foundation/foundation.h"
#include "tests/testing/test_world.h"

namespace Kavel::Base {
namespace {

using engine::testing::TestWorld;
using Trace = std::vector<std::string>;

// One list shared by all traced modes, so that calls on different modes keep their relative order.
// It outlives a single test, which is why SetUp clears it.
Trace& ModeTrace() {
  static Trace trace;
  return trace;
}

// Writes its object's name and the hook to the shared trace. Enter and exit run the base version
// first, since that does the real switching on and off, and the entry is added only once it has
// returned.
class TracedMode : public GameMode {
  ENGINE_TYPE(TracedMode, GameMode)
 public:
  void OnEnter() override {
    GameMode::OnEnter();
    ModeTrace().push_back(sceneObject().name() + ":Enter");
  }
  void OnExit() override {
    GameMode::OnExit();
    ModeTrace().push_back(sceneObject().name() + ":Exit");
  }
  void OnReset() override { ModeTrace().push_back(sceneObject().name() + ":Reset"); }

  using GameMode::AddAutoEventListener;
  using GameMode::AddUniqueAutoEventListener;
  // Makes the controller link of the base class readable, so a test can check that registration
  // set it.
  GameModeController* owner() const { return controller_.Get(); }
};

// Modes are registered by exact type, so two modes in one controller need two distinct classes
// even though they behave alike.
class MenuTestMode : public TracedMode {
  ENGINE_TYPE(MenuTestMode, TracedMode)
};
class PlayTestMode : public TracedMode {
  ENGINE_TYPE(PlayTestMode, TracedMode)
};
// Never put into a controller's list; it stands for a type the controller does not know.
class UnlistedTestMode : public TracedMode {
  ENGINE_TYPE(UnlistedTestMode, TracedMode)
};

// A scene object with an event (a button) and one that counts what the event calls.
class ClickSource : public engine::Behaviour {
  ENGINE_TYPE(ClickSource, engine::Behaviour)
 public:
  engine::Event<> onClick;
};
class ClickCounter : public engine::Behaviour {
  ENGINE_TYPE(ClickCounter, engine::Behaviour)
 public:
  void Count() { ++count; }
  int count = 0;
};

class GameModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFoundationTypes();
    // The results are discarded: these calls are made for their effect, ahead of the test that
    // loads its modes from content, where no C++ code adds the components.
    MenuTestMode::StaticType();
    PlayTestMode::StaticType();
    ModeTrace().clear();
  }

  template <class M>
  M* Mode(const std::string& name) {
    return w.Object(name)->AddComponent<M>();
  }
  // A controller whose list is filled before its creation step, as content would.
  GameModeController* Controller(std::vector<engine::Ref<GameMode>> list) {
    auto* o = w.Object("Controller");
    // Holds back the creation step until SetActive(true) below. On an active object AddComponent
    // would run it at once, against an empty list.
    o->SetActive(false);
    auto* c = o->AddComponent<GameModeController>();
    c->gameModeList = std::move(list);
    o->SetActive(true);
    return c;
  }
  // A mode counts as active only when both its component and its object are switched on; leaving
  // it turns off both.
  static bool IsActive(GameMode* m) { return m->enabled() && m->sceneObject().activeSelf(); }

  TestWorld w;
};

TEST_F(GameModeTest, CreationStepLeavesEveryListedModeInactiveWithoutCurrent) {
  auto* menu = Mode<MenuTestMode>("Menu");
  auto* play = Mode<PlayTestMode>("Play");
  auto* c = Controller({menu, play});

  // Setting up calls OnExit on each mode in list order, though none was entered. A mode's OnExit
  // therefore has to cope with running before its first OnEnter.
  EXPECT_EQ(ModeTrace(), (Trace{"Menu:Exit", "Play:Exit"}));
  for (TracedMode* m : {static_cast<TracedMode*>(menu), static_cast<TracedMode*>(play)}) {
    EXPECT_FALSE(m->enabled());
    EXPECT_FALSE(m->sceneObject().activeSelf());
    EXPECT_EQ(m->owner(), c);
  }
  // Registration selects nothing; the first GoTo does.
  EXPECT_EQ(c->currentGameMode(), nullptr);
  GameMode* none = nullptr;
  EXPECT_FALSE(c->TryGetCurrentGameMode(none));
}

TEST_F(GameModeTest, SwitchEntersTheNewModeBeforeLeavingTheOldAndResetsOnRepeat) {
  auto* menu = Mode<MenuTestMode>("Menu");
  auto* play = Mode<PlayTestMode>("Play");
  auto* c = Controller({menu, play});
  // Drops the exits recorded during set-up, so the next trace holds only the switch.
  ModeTrace().clear();

  c->GoTo<MenuTestMode>();
  EXPECT_EQ(ModeTrace(), Trace{"Menu:Enter"});
  EXPECT_TRUE(IsActive(menu));

  ModeTrace().clear();
  c->GoTo<PlayTestMode>();
  // Play's OnEnter runs while Menu is still active, so for a moment both are on. Code in a mode's
  // OnEnter cannot assume that the previous mode has cleaned up.
  EXPECT_EQ(ModeTrace(), (Trace{"Play:Enter", "Menu:Exit"}));
  EXPECT_TRUE(IsActive(play));
  EXPECT_FALSE(IsActive(menu));
  EXPECT_EQ(c->currentGameMode(), play);

  ModeTrace().clear();
  c->GoTo<PlayTestMode>();
  // Going to the mode that is already current only resets it, without another enter or exit.
  EXPECT_EQ(ModeTrace(), Trace{"Play:Reset"});
  EXPECT_TRUE(IsActive(play));
}

TEST_F(GameModeTest, LookupsGoByExactTypeButCurrentModeMatchesBaseTypes) {
  auto* menu = Mode<MenuTestMode>("Menu");
  auto* play = Mode<PlayTestMode>("Play");
  auto* c = Controller({menu, play});
  c->GoTo<MenuTestMode>();
  ModeTrace().clear();

  c->GoTo<GameMode>();  // a base type is not registered
  // Going to an unregistered type leaves the current mode alone and does not throw, unlike
  // GetGameMode below, which throws std::out_of_range.
  c->GoTo<UnlistedTestMode>();
  EXPECT_TRUE(ModeTrace().empty());
  EXPECT_EQ(c->currentGameMode(), menu);

  EXPECT_EQ(c->GetGameMode<MenuTestMode>(), menu);
  EXPECT_THROW(c->GetGameMode<GameMode>(), std::out_of_range);
  EXPECT_THROW(c->GetGameMode<UnlistedTestMode>(), std::out_of_range);

  GameMode* asBase = nullptr;
  // Here the current mode is tested against the requested type, so a base type matches although
  // GoTo and GetGameMode reject it.
  EXPECT_TRUE(c->TryGetCurrentGameMode(asBase));
  EXPECT_EQ(asBase, menu);
  // Starts out non-null so that the check below shows a failed lookup clearing it.
  PlayTestMode* asOther = play;
  EXPECT_FALSE(c->TryGetCurrentGameMode(asOther));
  EXPECT_EQ(asOther, nullptr);
}

TEST_F(GameModeTest, SecondModeOfOneTypeEndsTheSetUpWithAnError) {
  auto* menu = Mode<MenuTestMode>("Menu");
  auto* menuAgain = Mode<MenuTestMode>("MenuAgain");
  auto* play = Mode<PlayTestMode>("Play");
  auto* c = Controller({menu, menuAgain, play});

  // The creation step stops at the duplicate and the error is logged instead of reaching the test.
  // Menu came earlier and stays registered, MenuAgain is refused before its OnExit, and Play is
  // never reached.
  ASSERT_EQ(w.log.Errors().size(), 1u);
  EXPECT_TRUE(w.log.Contains("OnCreate of GameModeController on \"Controller\" failed"));
  EXPECT_TRUE(w.log.Contains("second MenuTestMode (on \"MenuAgain\")"));
  EXPECT_EQ(ModeTrace(), Trace{"Menu:Exit"});
  EXPECT_EQ(c->GetGameMode<MenuTestMode>(), menu);
  EXPECT_THROW(c->GetGameMode<PlayTestMode>(), std::out_of_range);
  EXPECT_TRUE(IsActive(play));  // never registered, so never left
}

TEST_F(GameModeTest, AutoBindingsLiveWhileTheModeIsCurrent) {
  auto* menu = Mode<MenuTestMode>("Menu");
  auto* play = Mode<PlayTestMode>("Play");
  auto* c = Controller({menu, play});
  auto* button = w.Object("Button")->AddComponent<ClickSource>();
  auto* counter = w.Object("Counter")->AddComponent<ClickCounter>();
  c->GoTo<MenuTestMode>();

  // Two separately made actions for the same object and method are one unique binding.
  menu->AddUniqueAutoEventListener(button->onClick, counter, &ClickCounter::Count);
  menu->AddUniqueAutoEventListener(button->onClick,
                                   engine::Delegate<void()>(counter, &ClickCounter::Count));
  // The bindings are compared by target object and method, not by how the action was made, so the
  // second call adds nothing.
  EXPECT_EQ(menu->autoEventHandlers().size(), 1u);
  button->onClick.Invoke();
  EXPECT_EQ(counter->count, 1);

  menu->AddAutoEventListener(button->onClick, counter, &ClickCounter::Count);  // binds again
  button->onClick.Invoke();
  // Two bindings now exist, so one click counts twice: 1 + 2 = 3.
  EXPECT_EQ(counter->count, 3);

  c->GoTo<PlayTestMode>();
  EXPECT_TRUE(menu->autoEventHandlers().empty());
  // Emptying the mode's list is not enough: the event itself must have lost both listeners, or the
  // next click would still count.
  EXPECT_EQ(button->onClick.listenerCount(), 0u);
  button->onClick.Invoke();
  EXPECT_EQ(counter->count, 3);
}

TEST_F(GameModeTest, BindingToAnEventOfADestroyedObjectIsDroppedSafely) {
  auto* menu = Mode<MenuTestMode>("Menu");
  auto* play = Mode<PlayTestMode>("Play");
  auto* c = Controller({menu, play});
  auto* buttonObject = w.Object("Button");
  auto* button = buttonObject->AddComponent<ClickSource>();
  auto* counter = w.Object("Counter")->AddComponent<ClickCounter>();
  c->GoTo<MenuTestMode>();
  // The last argument names the component that holds the event, tying the binding to that
  // component's lifetime.
  menu->AddAutoEventListener(button->onClick, counter, &ClickCounter::Count, button);

  engine::Destroy(buttonObject);
  // The frame lets the destruction finish, so the event is gone before the mode is left.
  w.Frame();
  c->GoTo<PlayTestMode>();  // leaving must not touch the freed event
  EXPECT_TRUE(menu->autoEventHandlers().empty());
  EXPECT_TRUE(w.log.Errors().empty());
}

TEST_F(GameModeTest, BindingWithoutAnOwnerToAnEventOfADestroyedObjectIsDroppedSafely) {
  auto* menu = Mode<MenuTestMode>("Menu");
  auto* play = Mode<PlayTestMode>("Play");
  auto* c = Controller({menu, play});
  auto* buttonObject = w.Object("Button");
  auto* button = buttonObject->AddComponent<ClickSource>();
  auto* counter = w.Object("Counter")->AddComponent<ClickCounter>();
  c->GoTo<MenuTestMode>();
  menu->AddAutoEventListener(button->onClick, counter, &ClickCounter::Count);
  menu->AddUniqueAutoEventListener(button->onClick,
                                   engine::Delegate<void()>(counter, &ClickCounter::Count));
  // The unique call also recognises a binding made by the plain one, so the second call adds
  // nothing.
  EXPECT_EQ(menu->autoEventHandlers().size(), 1u);

  engine::Destroy(buttonObject);
  w.Frame();
  // No owner was given for this binding, so leaving the mode has to find out without one that the
  // event no longer exists.
  c->GoTo<PlayTestMode>();  // the event is freed: leaving must not touch it
  EXPECT_TRUE(menu->autoEventHandlers().empty());
  EXPECT_TRUE(w.log.Errors().empty());
}

TEST_F(GameModeTest, ModeListIsAuthoredInContent) {
  auto settings = TestWorld::DefaultSettings();
  settings.contentRoot = FOUNDATION_TEST_CONTENT_DIR;
  // A second world with its own content folder; the fixture's w takes no part in this test.
  TestWorld loaded(settings);
  loaded.world.LoadScene("Modes");

  auto* c = loaded.world.FindFirst<GameModeController>();
  // Has to stop the test here, since the lines below use the pointer.
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->gameModeList.size(), 2u);
  auto* menu = c->GetGameMode<MenuTestMode>();
  auto* play = c->GetGameMode<PlayTestMode>();
  EXPECT_EQ(menu->sceneObject().name(), "Menu");
  // Modes listed in content go through the same creation step as those listed in code, so both are
  // inactive until the first GoTo.
  EXPECT_FALSE(IsActive(menu));
  EXPECT_FALSE(IsActive(play));
  c->GoTo<PlayTestMode>();
  EXPECT_TRUE(IsActive(play));
  EXPECT_TRUE(loaded.log.Errors().empty());
}

}  // namespace
}  // namespace Kavel::Base
