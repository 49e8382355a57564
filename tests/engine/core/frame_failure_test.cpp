// A frame in which something throws: the hooks' and tasks' errors are logged and the frame goes
// on; what escapes (a scene load's bad content, a system's error) reaches the caller of Step, and
// either way the world is left ready for the next step.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "tests/engine/core/lifecycle_fixture.h"

namespace engine {
namespace {

using testing::Probe;
using testing::TestWorld;
using testing::Trace;

class Faulty : public Probe {
  ENGINE_TYPE(Faulty, Probe)
 public:
  std::function<void(Faulty&)> once;  // run by the next Update, then dropped

 protected:
  void Update() override {
    Record("Update");
    if (auto f = std::exchange(once, nullptr)) f(*this);
  }
};

class FailingSystem : public WorldSystem {
 public:
  bool fail = false;
  void OnTweens(float) override {
    if (std::exchange(fail, false)) throw std::runtime_error("the tween step broke");
  }
};

enum class Fault {
  BadLoad,
  HookThrows,
  TaskThrows,
  ConditionThrows,
  SystemThrows,
  CompletedThrows
};

struct FailureCase {
  Fault fault;
  const char* name;
  const char* logged;  // a fragment of the error line; nullptr when the error reaches the caller
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

Task ThrowsNextFrame() {
  co_await Wait::NextFrame();
  throw 7;
}
Task ConditionThrows() {
  co_await Wait::Until([]() -> bool { throw 7; });
}

class FrameFailureTest : public testing::LifecycleFixture,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FrameFailureTest, TheNextStepRuns) {
  const FailureCase c = GetParam();
  TestWorld w(testing::WithTestContent());
  auto* system = w.world.AddSystem(std::make_unique<FailingSystem>());
  SceneObject* steady = w.Object("steady");
  steady->AddComponent<Probe>();
  steady->KeepAcrossSceneLoads();
  auto* faulty = w.Object("faulty")->AddComponent<Faulty>();
  Ref<SceneObject> victim = w.Object("victim");
  // Read by the first frame, installed by the second, the failing one.
  if (c.fault == Fault::CompletedThrows)
    w.world.LoadSceneAsync("Empty")->completed = [] { throw std::runtime_error("no menu"); };
  w.Frame();
  switch (c.fault) {
    case Fault::BadLoad:
      faulty->once = [](Faulty&) { World::Get().LoadScene("Missing"); };
      break;
    case Fault::HookThrows:
      faulty->once = [](Faulty&) { throw 7; };
      break;
    case Fault::TaskThrows:
      faulty->StartTask(ThrowsNextFrame());
      break;
    case Fault::ConditionThrows:
      faulty->StartTask(ConditionThrows());
      break;
    case Fault::SystemThrows:
      system->fail = true;
      break;
    case Fault::CompletedThrows:
      break;
  }
  Destroy(victim.Get());
  Take();
  if (c.logged) {
    EXPECT_NO_THROW(w.Frame());
    EXPECT_TRUE(w.log.Contains(c.logged)) << c.logged;
  } else if (c.fault == Fault::BadLoad) {
    EXPECT_THROW(w.Frame(), ContentError);
    EXPECT_EQ(w.world.activeScene().name(), "Untitled");  // nothing was unloaded
    EXPECT_FALSE(victim);                                 // the frame's destruction had run
  } else {
    EXPECT_THROW(w.Frame(), std::runtime_error);
  }
  EXPECT_FALSE(w.world.inFrame());
  EXPECT_EQ(w.world.clock().frameCount, 2u);
  Take();
  w.Frame();
  EXPECT_EQ(w.world.clock().frameCount, 3u);
  Trace t = Take();
  EXPECT_NE(std::find(t.begin(), t.end(), "steady:Update"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "steady:LateUpdate"), t.end());
  EXPECT_FALSE(victim);
  EXPECT_EQ(w.world.tasks().runningCount(), 0u);
  // Between frames again: a flush and a load run at once.
  w.world.FlushDestroyed();
  EXPECT_FALSE(w.log.Contains("FlushDestroyed inside a frame or a hook does nothing"));
  w.world.LoadScene("Empty");
  EXPECT_EQ(w.world.activeScene().name(), "Empty");
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfFailure, FrameFailureTest,
    ::testing::Values(FailureCase{Fault::BadLoad, "BadLoad", nullptr},
                      FailureCase{Fault::HookThrows, "HookThrows",
                                  "Update of Faulty on \"faulty\" failed: an unknown error"},
                      FailureCase{Fault::TaskThrows, "TaskThrows", "task failed with an unknown"},
                      FailureCase{Fault::ConditionThrows, "ConditionThrows",
                                  "task wait condition failed: an unknown error"},
                      FailureCase{Fault::SystemThrows, "SystemThrows", nullptr},
                      FailureCase{Fault::CompletedThrows, "CompletedThrows",
                                  "the completed callback of loading scene \"Empty\" failed: no "
                                  "menu"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
