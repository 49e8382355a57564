// The floating joystick: dead zone, clamping, and what reaches the controller and the channel.
#include <gtest/gtest.h>

#include "engine/core/touch_input.h"
#include "foundation/events/central_bus.h"
#include "game/events.h"
#include "game/player/player_input.h"
#include "tests/testing/test_world.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class Recorder : public engine::Behaviour {
  ENGINE_TYPE(Recorder, engine::Behaviour)
 public:
  std::vector<Vector3> directions;
  std::vector<Vector2> events;
  void OnDirection(Vector3 v) { directions.push_back(v); }
  void OnInputEvent(Kavel::Events::InputEvent& e) { events.push_back(e.input); }
};

class PlayerInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.world.input().SetScreenSize({1920, 1080});  // scaling factor 1
    auto* o = w.Object("player");
    input = o->AddComponent<PlayerInput>();
    input->deadzone = 20;
    input->max = 150;
    rec = o->AddComponent<Recorder>();
    input->input.AddListener(rec, &Recorder::OnDirection);
    Kavel::Events::CentralBus::Subscribe(rec, &Recorder::OnInputEvent, 0);
    // Wired as a scene would: the touch source's events call the three handlers.
    auto* touch = w.Object("touch")->AddComponent<engine::TouchInput>();
    touch->onFingerDown.AddCall({engine::Ref<engine::Object>(input), "OnFingerDown", {}});
    touch->onFingerUpdate.AddCall({engine::Ref<engine::Object>(input), "OnFingerUpdate", {}});
    touch->onFingerUp.AddCall({engine::Ref<engine::Object>(input), "OnFingerUp", {}});
  }
  void TearDown() override {
    Kavel::Events::CentralBus::Unsubscribe(rec, &Recorder::OnInputEvent, 0);
  }
  void Touch(Vector2 p, bool down = true) {
    w.world.input().QueueTouch(1, p, down);
    w.Frame();
  }
  engine::testing::TestWorld w;
  PlayerInput* input = nullptr;
  Recorder* rec = nullptr;
};

TEST_F(PlayerInputTest, InsideTheDeadZoneNothingIsSentButTheLiftSendsZero) {
  Touch({500, 500});
  Touch({510, 500});
  Touch({520, 500});  // exactly on the rim: still inside
  EXPECT_TRUE(rec->directions.empty());
  EXPECT_TRUE(rec->events.empty());
  Touch({520, 500}, false);
  EXPECT_EQ(rec->directions, (std::vector<Vector3>{Vector3::Zero()}));
  EXPECT_EQ(rec->events, (std::vector<Vector2>{Vector2::Zero()}));
}

TEST_F(PlayerInputTest, DeflectionIsClampedScaledAndKeepsSendingOnceOut) {
  Touch({500, 500});
  Touch({800, 500});  // 300 to the right, clamped to 150
  ASSERT_EQ(rec->directions.size(), 1u);
  EXPECT_EQ(rec->directions[0], (Vector3{1.5f, 0, 0}));
  EXPECT_EQ(rec->events[0], (Vector2{1.5f, 0}));
  Touch({500, 530});  // up the screen is +Z on the ground
  EXPECT_EQ(rec->directions[1], (Vector3{0, 0, 0.3f}));
  Touch({500, 500});  // back at the centre: a zero direction, not nothing
  EXPECT_EQ(rec->directions.size(), 3u);
  EXPECT_EQ(rec->directions[2], Vector3::Zero());
  EXPECT_TRUE(input->currentTouchOutOfDeadzone());
  Touch({500, 500}, false);
  EXPECT_FALSE(input->currentTouchOutOfDeadzone());
}

TEST_F(PlayerInputTest, TheScalingFactorMakesDistancesResolutionIndependent) {
  w.world.input().SetScreenSize({1080, 540});  // half the height: pixels count double
  Touch({100, 100});
  Touch({150, 100});
  ASSERT_EQ(rec->directions.size(), 1u);
  EXPECT_FLOAT_EQ(rec->directions[0].x, 1.0f);
}

}  // namespace
