// The frame: how many physics steps a frame takes, what the clocks read inside them, and the
// order of the per-frame steps.
#include <gtest/gtest.h>

#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

class ClockProbe : public Behaviour {
  ENGINE_TYPE(ClockProbe, Behaviour)
 public:
  std::vector<std::string> trace;
  void PhysicsUpdate() override {
    trace.push_back("physics t=" + Fmt(Time::GameTime()) + " dt=" + Fmt(Time::FrameTime()));
  }
  void Update() override { trace.push_back("update t=" + Fmt(Time::GameTime()) + " dt=" + Fmt(Time::FrameTime())); }
  static std::string Fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
  }
};

struct StepCase {
  float frameTime;
  std::vector<int> physicsStepsPerFrame;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.frameTime << " s frames"; }

class PhysicsStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(PhysicsStepTest, StepsFollowTheAccumulatedGameTime) {
  TestWorld w;
  auto* p = w.Object("p")->AddComponent<ClockProbe>();
  w.world.Step(GetParam().frameTime);  // Start, and the first steps
  p->trace.clear();
  for (int expected : GetParam().physicsStepsPerFrame) {
    w.world.Step(GetParam().frameTime);
    int steps = 0;
    for (auto& line : p->trace) steps += line.rfind("physics", 0) == 0;
    EXPECT_EQ(steps, expected) << "frame " << w.world.clock().frameCount;
    p->trace.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, PhysicsStepTest,
                         ::testing::Values(StepCase{1.0f / 60, {1, 1, 1, 1, 1, 0, 1}},  // 60 fps: 5 of 6 frames step
                                           StepCase{0.05f, {3, 2, 3, 2}},               // 20 fps: 2.5 steps a frame
                                           StepCase{1.0f, {17, 17, 16}}),               // capped at 1/3 s
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                           return "frame" + std::to_string(static_cast<int>(info.param.frameTime * 1000)) + "ms";
                         });

TEST(FrameTest, ClocksInsidePhysicsStepsReadThePhysicsClock) {
  TestWorld w;
  auto* p = w.Object("p")->AddComponent<ClockProbe>();
  w.world.Step(0.05f);  // Start only: the component was added during no frame
  p->trace.clear();
  w.world.Step(0.05f);
  EXPECT_EQ(p->trace, (std::vector<std::string>{"physics t=0.0600 dt=0.0200", "physics t=0.0800 dt=0.0200",
                                                "physics t=0.1000 dt=0.0200", "update t=0.1000 dt=0.0500"}));
}

class OrderProbe : public Behaviour {
  ENGINE_TYPE(OrderProbe, Behaviour)
 public:
  std::vector<std::string>* trace = nullptr;
  Task Waiter() {
    for (;;) {
      co_await Wait::NextFrame();
      trace->push_back("task");
    }
  }
  void Start() override {
    trace->push_back("start");
    StartTask(Waiter());
  }
  void Update() override { trace->push_back("update"); }
  void LateUpdate() override { trace->push_back("late"); }
};

struct RecordingSystem : WorldSystem {
  std::vector<std::string>* trace = nullptr;
  void OnPhysicsStep(float) override { trace->push_back("physics-system"); }
  void OnTweens(float) override { trace->push_back("tweens"); }
  void OnRender() override { trace->push_back("render"); }
};

TEST(FrameTest, StepsRunInTheirOrder) {
  TestWorld w;
  std::vector<std::string> trace;
  auto sys = std::make_unique<RecordingSystem>();
  sys->trace = &trace;
  w.world.AddSystem(std::move(sys));
  auto* o = w.Object("o")->AddComponent<OrderProbe>();
  o->trace = &trace;
  w.world.Step(0.02f);
  w.world.Step(0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"start", "physics-system", "update", "tweens", "late", "render",
                                             "physics-system", "update", "task", "tweens", "late", "render"}));
}

}  // namespace
}  // namespace engine
