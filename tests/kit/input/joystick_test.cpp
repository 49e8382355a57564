// The kit's floating joystick, its mover and the walk animation: values and events published per
// frame from the primary pointer, the mover's velocity and facing, and interactability.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/animation/animation_controller.h"
#include "engine/physics/physics.h"
#include "kit/input/arcade_idle_mover.h"
#include "kit/input/player_animation_manager.h"
#include "kit/input/ui_joystick.h"
#include "kit/kit.h"
#include "tests/testing/test_world.h"

namespace Stackyard::Input {
namespace {

using engine::Vector2;
using engine::Vector3;

// Two decimals keep float noise out of the string comparisons below. A tiny negative component
// would still print as "-0.00" and not match "0.00", so the expected texts also fix the sign of
// zero.
std::string Text(Vector2 v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%.2f,%.2f)", v.x, v.y);
  return buf;
}

// A canvas with a joystick whose base has a knob, and a trace of the channel's events.
struct JoystickScene {
  std::vector<std::string> trace;  // first: the world's teardown still releases the joystick
  engine::testing::TestWorld t;
  InputChannelSO* channel;
  engine::ScreenGroup* base;
  engine::SceneObject* knob;
  engine::Canvas* canvas;
  UIJoystick* joystick;

  // The configure callback runs after the references are set but before the holder is activated,
  // so options such as a disabled axis are already in place when the joystick goes through its
  // creation step.
  explicit JoystickScene(std::function<void(UIJoystick&)> configure = {}) {
    RegisterKitTypes();
    channel = t.world.content().CreateAsset<InputChannelSO>("Input Channel");
    canvas = t.Object("Canvas")->AddComponent<engine::Canvas>();
    auto* holder = t.Object("Joystick", &canvas->sceneObject());
    holder->SetActive(false);  // set up before its creation step, as content would be
    auto* baseObject = t.Object("Base", holder);
    base = baseObject->AddComponent<engine::ScreenGroup>();
    // Set before activation, since the joystick restores the opacity it found at creation. 0.9
    // differs from the pressed opacity of 0.5, so a missing restore shows.
    base->SetAlpha(0.9f);
    knob = t.Object("Knob", baseObject);
    joystick = holder->AddComponent<UIJoystick>();
    joystick->_background = base;
    joystick->_inputChannelSO = channel;
    if (configure) configure(*joystick);
    holder->SetActive(true);
    using engine::Delegate;
    // The listeners are added after activation, so anything raised while the joystick comes up
    // stays out of the trace. They capture this, so a scene has to stay where it was built and
    // must not be copied or moved.
    channel->JoystickUpdate.AddListener(
        Delegate<void(Vector2)>::FromFunction([this](Vector2 v) { trace.push_back(Text(v)); }));
    channel->PointerDown.AddListener(
        Delegate<void()>::FromFunction([this] { trace.push_back("Down"); }));
    channel->PointerUp.AddListener(
        Delegate<void()>::FromFunction([this] { trace.push_back("Up"); }));
    channel->Tap.AddListener(Delegate<void()>::FromFunction([this] { trace.push_back("Tap"); }));
  }
  // Press and MoveTo queue the same sample, a position with the pointer held. It counts as a press
  // only when the pointer was up before; the two names just make the tests readable.
  void Press(Vector2 at) { t.world.input().QueuePointer(at, true); }
  void MoveTo(Vector2 at) { t.world.input().QueuePointer(at, true); }
  void Lift(Vector2 at) { t.world.input().QueuePointer(at, false); }
  Vector2 KnobAt() const { return canvas->ScreenPointOf(*knob); }
  Vector2 BaseAt() const { return canvas->ScreenPointOf(base->sceneObject()); }
};

TEST(UIJoystick, AShortPressIsATapAndEndsWithAZeroValue) {
  JoystickScene s;
  s.Press({400, 300});
  s.t.Frame();
  EXPECT_FLOAT_EQ(s.base->alpha(), 0.5f);  // pressed opacity
  EXPECT_NEAR(s.BaseAt().x, 400, 1e-3f);
  EXPECT_NEAR(s.BaseAt().y, 300, 1e-3f);
  s.MoveTo({425, 300});
  s.t.Frames(2);
  s.Lift({425, 300});
  s.t.Frame();
  // The first frame gives Down and a zero value, because the base has moved under the finger. Each
  // of the two held frames then publishes 25 / 50 = 0.50, though the finger rests during the
  // second. The release frame gives Up, then Tap, and the zero comes last so that listeners end at
  // rest.
  EXPECT_EQ(s.trace, (std::vector<std::string>{"Down", "(0.00,0.00)", "(0.50,0.00)", "(0.50,0.00)",
                                               "Up", "Tap", "(0.00,0.00)"}));
  EXPECT_FLOAT_EQ(s.base->alpha(), 0.9f);  // back to the opacity it had at creation
  EXPECT_NEAR(s.KnobAt().x, 400, 1e-3f);   // the knob is back at the centre
}

TEST(UIJoystick, ALongerPressIsNoTap) {
  JoystickScene s;
  s.Press({400, 300});
  s.t.Seconds(0.25f);
  s.Lift({400, 300});
  s.t.Frame();
  // The size is asserted first because size() - 2 is unsigned and would wrap round on a short
  // trace.
  ASSERT_GE(s.trace.size(), 3u);
  // Up directly before the closing zero leaves no room for a Tap at the release; the count below
  // rules one out anywhere else.
  EXPECT_EQ(s.trace[s.trace.size() - 2], "Up");
  EXPECT_EQ(std::count(s.trace.begin(), s.trace.end(), "Tap"), 0);
}

TEST(UIJoystick, APressAndReleaseInOneFrameIsStillATap) {
  JoystickScene s;
  s.Press({400, 300});
  // Both samples are waiting when the frame runs. Reading only the latest pointer state would show
  // a pointer that is up and miss the press altogether.
  s.Lift({400, 300});
  s.t.Frame();
  EXPECT_EQ(s.trace, (std::vector<std::string>{"Down", "(0.00,0.00)", "Up", "Tap", "(0.00,0.00)"}));
}

TEST(UIJoystick, ValuesAndKnobFollowTheFingerWithinRange) {
  // Offsets are measured from the press point, with a range of 50 pixels: (-20, -10) / 50 gives
  // (-0.40, -0.20). The offset (100, 100) is 141.4 long and is cut to length 1, so each axis reads
  // 0.71 and the knob stands 0.7071 × 50 = 35.355 away on each axis.
  struct Case {
    Vector2 offset;
    bool horizontal, vertical;
    const char* value;
    Vector2 knobOffset;
  } cases[] = {
      {{100, 0}, true, true, "(1.00,0.00)", {50, 0}},  // clamped to the range
      {{25, 0}, true, true, "(0.50,0.00)", {25, 0}},
      {{-20, -10}, true, true, "(-0.40,-0.20)", {-20, -10}},
      {{100, 100}, true, true, "(0.71,0.71)", {35.355f, 35.355f}},  // each axis on its own
      {{0, 40}, true, false, "(0.00,0.00)", {0, 0}},  // vertical switched off: the knob stays
      {{30, 40}, false, true, "(0.00,0.80)", {0, 40}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(Text(c.offset));
    // Each case gets a new scene, so no press or moved base carries over. The lambda may capture
    // the case by reference because the constructor calls it before returning.
    JoystickScene s([&](UIJoystick& j) {
      j._horizontalAxisEnabled = c.horizontal;
      j._verticalAxisEnabled = c.vertical;
    });
    s.Press({600, 300});
    s.t.Frame();
    s.MoveTo(Vector2{600, 300} + c.offset);
    s.t.Frame();
    EXPECT_EQ(s.trace.back(), c.value);
    EXPECT_NEAR(s.KnobAt().x, 600 + c.knobOffset.x, 1e-2f);
    EXPECT_NEAR(s.KnobAt().y, 300 + c.knobOffset.y, 1e-2f);
  }
}

TEST(UIJoystick, WithBothAxesOffOnlyTheReleaseValueIsRaised) {
  JoystickScene s([](UIJoystick& j) { j._horizontalAxisEnabled = j._verticalAxisEnabled = false; });
  s.Press({600, 300});
  s.t.Frames(3);
  s.MoveTo({650, 300});
  // Half a second on top of the earlier frames makes the press too long for a tap, which is why no
  // Tap is expected. Moving the finger publishes nothing, yet the release still sends its zero.
  s.t.Seconds(0.5f);
  s.Lift({650, 300});
  s.t.Frame();
  EXPECT_EQ(s.trace, (std::vector<std::string>{"Down", "Up", "(0.00,0.00)"}));
}

TEST(UIJoystick, ADynamicCentreFollowsTheKnob) {
  JoystickScene s([](UIJoystick& j) { j._isCenterDynamic = true; });
  s.Press({600, 300});
  s.t.Frame();
  s.MoveTo({700, 300});
  s.t.Frame();
  EXPECT_NEAR(s.joystick->NeutralPosition().x, 650, 1e-3f);  // dragged along by the range
  EXPECT_NEAR(s.BaseAt().x, 650, 1e-3f);
  s.t.Frame();  // the finger rests: measured from the new centre
  EXPECT_EQ(s.trace.back(), "(1.00,0.00)");
  // The resting frame measured 700 - 650 = 50, the full range, and dragged the centre on to 700.
  // It now lies under the finger, so the following frames read zero although the pointer is still
  // held.
  s.MoveTo({700, 300});
  s.t.Frame();
  s.t.Frame();
  EXPECT_EQ(s.trace.back(), "(0.00,0.00)");
}

TEST(UIJoystick, HiddenItReadsNothingAndAPressItFollowedEnds) {
  JoystickScene s;
  s.Press({600, 300});
  s.MoveTo({640, 300});
  s.t.Frames(2);
  s.channel->OnSetActiveInput(false);
  EXPECT_FALSE(s.joystick->sceneObject().activeSelf());
  EXPECT_EQ(s.trace.back(), "(0.00,0.00)");  // whatever listens stops
  size_t events = s.trace.size();
  s.t.Frames(3);
  EXPECT_EQ(s.trace.size(), events);
  // The lift is played through while the joystick is hidden. Without it the pointer would still
  // count as held, and the sample at (100, 100) would continue the old hold instead of being a new
  // press.
  s.Lift({640, 300});
  s.t.Frame();
  s.channel->OnSetActiveInput(true);  // it still listens while hidden
  s.Press({100, 100});
  s.t.Frame();
  // The index is that of the first entry after hiding, so finding Down there also shows that the
  // lift made while hidden raised nothing.
  EXPECT_EQ(s.trace[events], "Down");
}

TEST(UIJoystick, FollowsTheFirstTouch) {
  JoystickScene s;
  s.t.world.input().QueueTouch(3, {500, 200}, true);
  s.t.Frame();
  s.t.world.input().QueueTouch(4, {900, 600}, true);  // a second finger changes nothing
  s.t.world.input().QueueTouch(3, {510, 200}, true);
  s.t.Frame();
  // Finger 3 moved 10 pixels of the 50 range, hence 0.20; finger 4, far off at (900, 600), would
  // have given a clamped value.
  EXPECT_EQ(s.trace.back(), "(0.20,0.00)");
  s.t.world.input().QueueTouch(3, {510, 200}, false);
  s.t.Frame();
  EXPECT_EQ(s.trace.back(), "(0.00,0.00)");
  // Finger 4 is still down at this point, so the joystick does not hand itself over to a remaining
  // touch when the one it followed lifts.
  EXPECT_FALSE(s.joystick->IsPressed());
}

// ---- mover and animation ----

struct MoverScene {
  engine::testing::TestWorld t;
  InputChannelSO* channel;
  MovementDataSO* speeds;
  ArcadeIdleMover* mover;
  engine::RigidBody* body;
  MoverScene() {
    channel = t.world.content().CreateAsset<InputChannelSO>("Input Channel");
    speeds = t.world.content().CreateAsset<MovementDataSO>("Movement Data");
    // The two speeds differ so that a swap of the sideways and forward axes changes the expected
    // velocities.
    speeds->SideMoveSpeed = 4;
    speeds->ForwardMoveSpeed = 2;
    auto* o = t.Object("Player");
    o->transform().SetPosition({0, 20, 0});
    // The object stays inactive until the mover's references are set, so the mover is not enabled
    // with its channel or body still null.
    o->SetActive(false);
    body = o->AddComponent<engine::RigidBody>();
    // With rotation frozen, physics does not turn the body, and the facing the tests read is the
    // one the mover gave it.
    body->SetFreezeRotation(true);
    o->AddComponent<engine::SphereCollider>();
    mover = o->AddComponent<ArcadeIdleMover>();
    mover->_rbd = body;
    mover->_movementDataSO = speeds;
    mover->_inputChannelSo = channel;
    o->SetActive(true);
  }
};

TEST(ArcadeIdleMover, JoystickValuesBecomeTheWantedVelocityAndFacing) {
  struct Case {
    Vector2 value;
    Vector3 velocity;
    bool interactable;
  } cases[] = {
      {{0.5f, 0}, {2, 0, 0}, false},    // squared length 4
      {{0.1f, 0}, {0.4f, 0, 0}, true},  // 0.16: creeping, it can still receive pickables
      {{0, -1}, {0, 0, -2}, false},
      {{1, 1}, {2.828f, 0, 1.414f}, false},  // longer than 1: scaled to length 1 first
  };
  for (auto& c : cases) {
    SCOPED_TRACE(Text(c.value));
    MoverScene s;
    // The velocity and facing are read straight after this call with no frame run, so the mover
    // has to work them out inside the channel's event. For (1, 1) the value is first scaled to
    // 0.7071 per axis, then multiplied by 4 and 2, giving 2.828 and 1.414.
    s.channel->OnJoystickUpdated(c.value);
    Vector3 v = s.mover->CurrentInputVector();
    EXPECT_NEAR(v.x, c.velocity.x, 1e-3f);
    EXPECT_NEAR(v.z, c.velocity.z, 1e-3f);
    EXPECT_EQ(s.mover->IsInteractable(), c.interactable);
    // The facing follows the velocity and not the stick: (1, 1) faces about (0.894, 0.447),
    // because sideways speed is double the forward speed.
    Vector3 facing = s.mover->transform().forward();
    EXPECT_NEAR(facing.x, c.velocity.Normalized().x, 1e-3f);
    EXPECT_NEAR(facing.z, c.velocity.Normalized().z, 1e-3f);
  }
}

TEST(ArcadeIdleMover, TheBodyMovesHorizontallyWhileGravityActsAndStopsOnRelease) {
  MoverScene s;
  s.t.Frame();
  s.channel->OnJoystickUpdated({0.5f, 0});  // 2 units per second along +x
  Vector3 start = s.body->transform().position();
  s.t.Seconds(1);
  Vector3 moved = s.body->transform().position();
  EXPECT_NEAR(moved.x - start.x, 2, 0.1f);
  // A free fall of one second covers about 4.9 units under normal gravity, so 3 is a loose bound.
  // It fails if the mover overwrites the vertical velocity each step.
  EXPECT_LT(moved.y, start.y - 3);  // falling all the while
  s.channel->OnJoystickUpdated({0, 0});
  EXPECT_TRUE(s.mover->IsInteractable());
  Vector3 facing = s.mover->transform().forward();
  s.t.Seconds(0.5f);
  EXPECT_NEAR(s.body->transform().position().x, moved.x, 0.05f);
  EXPECT_NEAR(s.mover->transform().forward().x, facing.x, 1e-5f);  // a zero value keeps the facing
  // Disabled, it no longer hears the joystick.
  s.mover->SetEnabled(false);
  s.channel->OnJoystickUpdated({1, 0});
  // If the mover had heard (1, 0), its wanted velocity would be 4 with a squared length of 16, and
  // it would not be interactable.
  EXPECT_TRUE(s.mover->IsInteractable());
}

TEST(PlayerAnimationManager, MoveIsTheValuesLength) {
  engine::testing::TestWorld t;
  auto* channel = t.world.content().CreateAsset<InputChannelSO>("Input Channel");
  auto* graph = t.world.content().CreateAsset<engine::AnimationGraph>("Walk");
  // The graph has to declare Move for the manager's writes to have a target; the check for
  // warnings at the end guards the name and type.
  graph->parameters.push_back({"Move", engine::ParameterType::Float, 0});
  auto* o = t.Object("Player");
  o->SetActive(false);
  auto* animator = o->AddComponent<engine::AnimationController>();
  animator->graph = graph;
  auto* manager = o->AddComponent<PlayerAnimationManager>();
  manager->_inputChannelSO = channel;
  manager->_animator = animator;
  o->SetActive(true);
  channel->OnJoystickUpdated({1, 1});
  // The length is passed on uncapped: (1, 1) gives 1.414, whereas the mover scales the same value
  // down to length 1.
  EXPECT_NEAR(animator->GetFloat("Move"), 1.414f, 1e-3f);
  channel->OnJoystickUpdated({0, 0});
  EXPECT_EQ(animator->GetFloat("Move"), 0);
  EXPECT_TRUE(t.log.Texts(engine::LogLevel::Warning).empty());
}

}  // namespace
}  // namespace Stackyard::Input
