// Tasks: the first part runs at once; waits resume in the frame's task step in game time.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Each task writes to log as it passes a step, so the tests can tell which parts have run and, for
// Timed, in which frame.
class Runner : public Behaviour {
  ENGINE_TYPE(Runner, Behaviour)
 public:
  std::vector<std::string> log;
  float scale = 1;

  Task Timed() {
    log.push_back("start@" + std::to_string(Time::FrameCount()));
    co_await Wait::Seconds(0.3f);
    log.push_back("after0.3@" + std::to_string(Time::FrameCount()));
    co_await Wait::NextFrame();
    log.push_back("next@" + std::to_string(Time::FrameCount()));
  }
  Task Inner() {
    log.push_back("inner-start");
    co_await Wait::NextFrame();
    log.push_back("inner-end");
  }
  Task Outer() {
    co_await Inner();
    log.push_back("outer-after-inner");
  }
  Task Throws() {
    co_await Wait::NextFrame();
    throw std::runtime_error("boom");
  }
  // Never finishes by itself, so only something outside can end it. It logs one tick when started
  // and one more for each frame in which it resumes.
  Task Forever() {
    for (;;) {
      log.push_back("tick");
      co_await Wait::NextFrame();
    }
  }
};

TEST(TaskTest, WaitsInGameTimeAndFrames) {
  TestWorld w;
  auto* r = w.Object("r")->AddComponent<Runner>();
  r->StartTask(r->Timed());
  ASSERT_EQ(r->log, (std::vector<std::string>{"start@0"}));
  // 0.3 s are 18 frames of 1/60 s; the task resumes in the 18th frame's task step.
  w.Frames(17);
  EXPECT_EQ(r->log.size(), 1u);
  w.Frame();
  EXPECT_EQ(r->log.back(), "after0.3@18");
  w.Frame();
  EXPECT_EQ(r->log.back(), "next@19");
}

TEST(TaskTest, TimeScaleStretchesGameTimeWaits) {
  TestWorld w;
  auto* r = w.Object("r")->AddComponent<Runner>();
  // At half scale a frame of 1/60 s adds 1/120 s of game time, so the 0.3 s wait takes 36 frames
  // instead of 18.
  Time::SetTimeScale(0.5f);
  r->StartTask(r->Timed());
  w.Frames(35);
  EXPECT_EQ(r->log.size(), 1u);
  w.Frame();
  EXPECT_EQ(r->log.back(), "after0.3@36");
}

TEST(TaskTest, AwaitingAnotherTaskRunsItInline) {
  TestWorld w;
  auto* r = w.Object("r")->AddComponent<Runner>();
  // Outer reaches Inner's first wait within StartTask, hence one entry before any frame. When
  // Inner ends, Outer goes on in that same frame and does not wait for another.
  r->StartTask(r->Outer());
  EXPECT_EQ(r->log, (std::vector<std::string>{"inner-start"}));
  w.Frame();
  EXPECT_EQ(r->log, (std::vector<std::string>{"inner-start", "inner-end", "outer-after-inner"}));
  EXPECT_EQ(w.world.tasks().runningCount(), 0u);
}

TEST(TaskTest, DeactivationDestructionAndStopEndTasks) {
  TestWorld w;
  auto* o = w.Object("r");
  auto* r = o->AddComponent<Runner>();
  r->StartTask(r->Forever());
  w.Frames(2);
  // One tick from the start plus one for each of the two frames.
  EXPECT_EQ(r->log.size(), 3u);
  o->SetActive(false);
  o->SetActive(true);
  w.Frames(3);
  EXPECT_EQ(r->log.size(), 3u);  // a stopped task never resumes, even when reactivated

  TaskHandle h = r->StartTask(r->Forever());
  r->StopTask(h);
  w.Frames(2);
  // The second task ticks once inside StartTask, taking the log from 3 to 4, and is stopped before
  // a frame can resume it.
  EXPECT_EQ(r->log.size(), 4u);

  r->StartTask(r->Forever());
  Destroy(o);
  w.Frames(2);
  // Zero covers all three tasks started above: ended by deactivation, by StopTask and by
  // destroying the object.
  EXPECT_EQ(w.world.tasks().runningCount(), 0u);
}

TEST(TaskTest, AnExceptionEndsTheTaskAndIsLogged) {
  TestWorld w;
  auto* r = w.Object("r")->AddComponent<Runner>();
  // The throw comes after the first wait, so it happens while the world steps a frame and not
  // inside this call.
  r->StartTask(r->Throws());
  w.Frames(2);
  EXPECT_TRUE(w.log.Contains("boom"));
  EXPECT_EQ(w.world.tasks().runningCount(), 0u);
}

}  // namespace
}  // namespace engine
