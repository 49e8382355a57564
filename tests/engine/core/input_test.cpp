// Input: keys per frame, and the finger events a touch (or the mouse) produces.
#include <gtest/gtest.h>

#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Queues key, touch and pointer changes on the world's input and steps a frame after each before
// checking the result. Key and pointer state is polled through static Input calls, while finger
// events reach listeners added before the first touch or click is queued.
TEST(InputTest, KeysWentDownHeldAndWentUp) {
  TestWorld w;
  Input& in = w.world.input();
  in.QueueKey(Key::Q, true);
  w.Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::Q));
  EXPECT_TRUE(Input::GetKey(Key::Q));
  // With nothing new queued, the went-down flag lasts one frame while the held state stays.
  w.Frame();
  EXPECT_FALSE(Input::GetKeyDown(Key::Q));
  EXPECT_TRUE(Input::GetKey(Key::Q));
  in.QueueKey(Key::Q, false);
  w.Frame();
  EXPECT_TRUE(Input::GetKeyUp(Key::Q));
  EXPECT_FALSE(Input::GetKey(Key::Q));
  EXPECT_EQ(KeyFromName("F8"), Key::F8);
  EXPECT_EQ(KeyFromName("Space"), Key::Space);
  EXPECT_EQ(KeyFromName("Spaec"), Key::None);
}

TEST(InputTest, AFingerFiresDownThenAnUpdateEveryFrameThenUp) {
  TestWorld w;
  Input& in = w.world.input();
  std::vector<std::string> events;
  auto record = [&](const char* kind) {
    // Captures events by reference, so the list must outlive the frames that fire; kind points to
    // a string literal.
    return Delegate<void(const Finger&)>::FromFunction([&events, kind](const Finger& f) {
      events.push_back(std::string(kind) + " " +
                       std::to_string(static_cast<int>(f.screenPosition.x)) + "/" +
                       std::to_string(static_cast<int>(f.startScreenPosition.x)));
    });
  };
  in.fingerDown.AddListener(record("down"));
  in.fingerUpdate.AddListener(record("update"));
  in.fingerUp.AddListener(record("up"));
  in.QueueTouch(3, {100, 50}, true);
  w.Frame();
  w.Frame();  // no movement: still an update
  in.QueueTouch(3, {160, 50}, true);
  w.Frame();
  // The release frame reports the move to 170 as an update before the up, and the start position
  // stays 100 throughout. The extra frame afterwards shows that a lifted finger sends no more
  // updates.
  in.QueueTouch(3, {170, 50}, false);
  w.Frame();
  w.Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"down 100/100", "update 100/100", "update 100/100",
                                              "update 160/100", "update 170/100", "up 170/100"}));
  EXPECT_TRUE(in.fingers().empty());
}

TEST(InputTest, TheMouseIsFingerZeroAndTheScalingFactorFollowsTheScreen) {
  TestWorld w;
  Input& in = w.world.input();
  in.SetScreenSize({1920, 540});
  int downs = 0;
  in.fingerDown.AddListener(Delegate<void(const Finger&)>::FromFunction([&](const Finger& f) {
    EXPECT_EQ(f.index, 0);
    ++downs;
  }));
  in.QueuePointer({10, 10}, true);
  w.Frame();
  EXPECT_TRUE(Input::PointerWentDown());
  EXPECT_EQ(in.fingers().size(), 1u);
  in.QueuePointer({20, 10}, false);
  w.Frame();
  EXPECT_TRUE(Input::PointerWentUp());
  EXPECT_TRUE(in.fingers().empty());
  // Also proves the listener ran, since its index check would pass unnoticed if it were never
  // called.
  EXPECT_EQ(downs, 1);
  EXPECT_FLOAT_EQ(Input::ScalingFactor(), 2.0f);
}

}  // namespace
}  // namespace engine
