// The frame: how many physics steps a frame takes, what the clocks read inside them, and the
// order of the per-frame steps.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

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
  void Update() override {
    trace.push_back("update t=" + Fmt(Time::GameTime()) + " dt=" + Fmt(Time::FrameTime()));
  }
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

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.frameTime << " s frames";
}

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

INSTANTIATE_TEST_SUITE_P(
    Frames, PhysicsStepTest,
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
  EXPECT_EQ(p->trace,
            (std::vector<std::string>{"physics t=0.0600 dt=0.0200", "physics t=0.0800 dt=0.0200",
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
  EXPECT_EQ(trace, (std::vector<std::string>{"start", "physics-system", "update", "tweens", "late",
                                             "render", "physics-system", "update", "task", "tweens",
                                             "late", "render"}));
}

// Who the frame calls, and in which order, after edits made in the middle of a frame: the frame
// keeps the callers it had when its physics steps began, the next frame sees the edit.
class Director : public Behaviour {
  ENGINE_TYPE(Director, Behaviour)
 public:
  std::function<void()> edit;
  void Update() override {
    if (edit) std::exchange(edit, nullptr)();
  }
};

// One frame's calls as "P:a b|U:a b|L:a b" (PhysicsUpdate, Update, LateUpdate).
std::string Calls(testing::TestWorld& w) {
  testing::Probe::Trace().clear();
  w.world.Step(0.02f);  // exactly one physics step
  std::string p, u, l;
  for (const std::string& line : testing::Probe::Trace()) {
    std::string name = line.substr(0, line.find(':'));
    if (line.ends_with(":PhysicsUpdate"))
      p += (p.empty() ? "" : " ") + name;
    else if (line.ends_with(":LateUpdate"))
      l += (l.empty() ? "" : " ") + name;
    else if (line.ends_with(":Update"))
      u += (u.empty() ? "" : " ") + name;
  }
  return "P:" + p + "|U:" + u + "|L:" + l;
}

struct MidFrameEdit {
  const char* name;
  // Roots: director d, a, b (child b1), c (started, then switched off before the edit).
  std::function<void(SceneObject* a, SceneObject* b, SceneObject* b1, SceneObject* c)> edit;
  std::string editFrame, nextFrame;
};

TEST(FrameListTest, EditsDuringAFrameChangeTheCallsFromTheNextFrameOn) {
  const std::string all = "P:a b b1|U:a b b1|L:a b b1";
  const MidFrameEdit cases[] = {
      {"activate a started object", [](auto*, auto*, auto*, SceneObject* c) { c->SetActive(true); },
       all, "P:a b b1 c|U:a b b1 c|L:a b b1 c"},
      {"deactivate a later object",
       [](auto*, SceneObject* b, auto*, auto*) { b->SetActive(false); }, "P:a b b1|U:a|L:a",
       "P:a|U:a|L:a"},
      {"deactivate and reactivate",
       [](auto*, SceneObject* b, auto*, auto*) {
         b->SetActive(false);
         b->SetActive(true);
       },
       all, all},
      {"re-parent", [](SceneObject* a, auto*, SceneObject* b1, auto*) { a->SetParent(b1); }, all,
       "P:b b1 a|U:b b1 a|L:b b1 a"},
      {"reorder siblings", [](auto*, SceneObject* b, auto*, auto*) { b->SetAsFirstSibling(); }, all,
       "P:b b1 a|U:b b1 a|L:b b1 a"},
      {"add a behaviour",
       [](SceneObject* a, auto*, auto*, auto*) { a->AddComponent<testing::Probe>()->label = "a2"; },
       all, "P:a a2 b b1|U:a a2 b b1|L:a a2 b b1"},
      {"disable and enable a behaviour",
       [](SceneObject* a, auto*, auto*, auto*) {
         a->GetComponent<testing::Probe>()->SetEnabled(false);
         a->GetComponent<testing::Probe>()->SetEnabled(true);
       },
       all, all},
      {"disable a behaviour",
       [](auto*, auto*, SceneObject* b1, auto*) {
         b1->GetComponent<testing::Probe>()->SetEnabled(false);
       },
       "P:a b b1|U:a b|L:a b", "P:a b|U:a b|L:a b"},
      {"destroy an object", [](auto*, SceneObject* b, auto*, auto*) { Destroy(b); }, all,
       "P:a|U:a|L:a"},
      {"keep an object across scene loads",
       [](SceneObject* a, auto*, auto*, auto*) { a->KeepAcrossSceneLoads(); }, all,
       "P:b b1 a|U:b b1 a|L:b b1 a"},
  };
  for (const MidFrameEdit& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestWorld w;
    auto* director = w.Object("d")->AddComponent<Director>();
    SceneObject* a = w.Object("a");
    SceneObject* b = w.Object("b");
    SceneObject* b1 = w.Object("b1", b);
    SceneObject* cObject = w.Object("c");
    for (SceneObject* o : {a, b, b1, cObject}) o->AddComponent<testing::Probe>();
    w.Frames(2);
    cObject->SetActive(false);
    EXPECT_EQ(Calls(w), all);  // the same callers frame after frame
    EXPECT_EQ(Calls(w), all);
    director->edit = [&] { c.edit(a, b, b1, cObject); };
    EXPECT_EQ(Calls(w), c.editFrame);
    EXPECT_EQ(Calls(w), c.nextFrame);
    EXPECT_EQ(Calls(w), c.nextFrame);
  }
}

// A behaviour made live by another one's Start starts in the next frame and is called from then on.
class Spawner : public Behaviour {
  ENGINE_TYPE(Spawner, Behaviour)
 public:
  void Start() override { SceneObject::Create("late")->AddComponent<testing::Probe>(); }
  // Used hooks: nothing else tells the frame that its callers changed.
  void PhysicsUpdate() override {}
  void Update() override {}
  void LateUpdate() override {}
};

TEST(FrameListTest, ABehaviourAddedByAStartIsCalledFromItsOwnStartOn) {
  testing::TestWorld w;
  w.Object("spawner")->AddComponent<Spawner>();
  EXPECT_EQ(Calls(w), "P:|U:|L:");
  EXPECT_EQ(Calls(w), "P:late|U:late|L:late");
  EXPECT_EQ(Calls(w), "P:late|U:late|L:late");
}

}  // namespace
}  // namespace engine

namespace engine::testing {
namespace {

// A system made during another system's step (the first tween of a run started from a trigger)
// joins the list without disturbing the step that made it.
TEST(FrameTest, ASystemMadeDuringAStepJoinsFromThenOn) {
  struct Counting : WorldSystem {
    int* tweens;
    explicit Counting(int* t) : tweens(t) {}
    void OnTweens(float) override { ++*tweens; }
  };
  struct Maker : WorldSystem {
    World* world;
    int* tweens;
    bool made = false;
    void OnPhysicsStep(float) override {
      if (made) return;
      made = true;
      for (int i = 0; i < 64; ++i)
        world->AddSystem(std::make_unique<Counting>(tweens));  // forces the list to grow
    }
  };
  TestWorld t;
  int tweens = 0;
  auto maker = std::make_unique<Maker>();
  maker->world = &t.world;
  maker->tweens = &tweens;
  t.world.AddSystem(std::move(maker));
  t.Frames(3);
  EXPECT_GE(tweens, 64);
}

}  // namespace
}  // namespace engine::testing
