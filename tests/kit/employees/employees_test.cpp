// Employees on a real navigation mesh: a 20 × 20 ground, the load stop at x = −4, the unload
// stop at x = 4, both waits 2 s unless a test says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/animation_controller.h"
#include "engine/navigation/navigation.h"
#include "engine/tween/tween.h"
#include "kit/employees/employee_animation_manager.h"
#include "kit/employees/employee_assigner.h"
#include "kit/employees/employee_manager.h"
#include "kit/employees/employee_mover.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::testing {
namespace {

using Employees::EmployeeAnimationManager;
using Employees::EmployeeAssigner;
using Employees::EmployeeManager;
using Employees::EmployeeMover;

// START lies equally far from both stops, about 5.7 units, and well outside the 0.3 radius that
// names a stop, so a departure from there is recorded as "way".
const engine::Vector3 LOAD{-4, 0, 0}, UNLOAD{4, 0, 0}, START{0, 0, 4};

// On the employee template: records every StartedMoving / StoppedMoving of its copy's mover as
// "Started@load" and the like (the stop it stands at, or "way"), with the game time.
class MoveRecorder : public engine::Behaviour {
  ENGINE_TYPE_NAMED(MoveRecorder, "Tests.MoveRecorder", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<MoveRecorder>&) {}
  static inline std::vector<std::string>* trace = nullptr;
  static inline std::vector<float>* times = nullptr;
  static inline std::function<void()> afterStarted;  // run after noting a start, when set

 protected:
  // Listening starts on enable so that the StartedMoving raised during hiring is already caught.
  // The mover has to be on the same object.
  void OnEnable() override {
    mover_ = GetComponent<EmployeeMover>();
    mover_->StartedMoving.AddListener(this, &MoveRecorder::Started);
    mover_->StoppedMoving.AddListener(this, &MoveRecorder::Stopped);
  }
  void OnDisable() override {
    // The mover may already be destroyed when this runs, so it is reached through the Ref and
    // skipped when gone.
    if (auto* m = mover_.Get()) {
      m->StartedMoving.RemoveListener(this, &MoveRecorder::Started);
      m->StoppedMoving.RemoveListener(this, &MoveRecorder::Stopped);
    }
  }

 private:
  void Started() {
    Note("Started");
    if (afterStarted) afterStarted();
  }
  void Stopped() { Note("Stopped"); }
  void Note(const char* what) {
    engine::Vector3 p = transform().position();
    const char* at = Near(p, LOAD) ? "load" : Near(p, UNLOAD) ? "unload" : "way";
    trace->push_back(std::string(what) + "@" + at);
    times->push_back(static_cast<float>(engine::World::Get().clock().gameTime));
  }
  static bool Near(engine::Vector3 p, engine::Vector3 q) {
    return std::hypot(p.x - q.x, p.z - q.z) < 0.3f;
  }
  engine::Ref<EmployeeMover> mover_;
};

// The kit tests' own content, for a scene to load ("KitEmpty" holds nothing).
engine::WorldSettings TestContent() {
  engine::WorldSettings s = engine::testing::TestWorld::DefaultSettings();
  s.contentRoot = KIT_TEST_CONTENT_DIR;
  return s;
}

class EmployeesTest : public ::testing::Test {
 protected:
  KitWorld w{TestContent()};
  EmployeeManager* manager = nullptr;
  EmployeeMover* employee = nullptr;  // the template's
  Pickables::PickablePoolerSO* ore = nullptr;
  std::vector<std::string> trace;  // what the employees' recorders saw, in order
  std::vector<float> times;        // the game time of each entry

  void SetUp() override {
    MoveRecorder::trace = &trace;
    MoveRecorder::times = &times;
    ore = w.MakeType("Ore");
    auto* graph = w.world.content().CreateAsset<engine::AnimationGraph>("Employee graph");
    graph->parameters.push_back({"Move", engine::ParameterType::Float, 0});
    graph->layers.push_back({});
    engine::SceneObject* t = w.Template("Employee");
    auto* agent = t->AddComponent<engine::PathAgent>();
    agent->speed = 6;
    agent->acceleration = 40;
    t->AddComponent<EmployeeMover>();
    t->AddComponent<engine::AnimationController>()->graph = graph;
    t->AddComponent<EmployeeAnimationManager>();
    t->AddComponent<MoveRecorder>();
    auto* inventory = t->AddComponent<Inventory::InventoryManager>();
    inventory->visible()._rowColumnHeight = {2, 2, 2, 0.3f, 0.3f};
    engine::SceneObject* back = engine::SceneObject::Create("Back", t);
    inventory->visible().stackingPoint = &back->transform();
    employee = t->GetComponent<EmployeeMover>();
    BuildSite();
  }
  // The ground, its navigation mesh and the manager, in the active scene.
  void BuildSite() {
    auto* ground = w.Object("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    ASSERT_TRUE(engine::NavigationMesh::Of(w.world).Build(engine::NavigationParameters{}));
    manager = w.Object("Manager")->AddComponent<EmployeeManager>();
    manager->_employeeTemplate = employee;
  }

  EmployeeMover* Hire(float loadTime = 2, float unloadTime = 2) {
    return manager->AssignEmployee(LOAD, UNLOAD, loadTime, unloadTime, START);
  }
  static float Move(EmployeeMover* m) {
    auto* a = m->GetComponent<engine::AnimationController>();
    return a->GetFloat(engine::AnimationController::StringToHash("Move"));
  }
  // Frames until the trace has `n` entries (at most `seconds`).
  void Until(size_t n, float seconds = 30) {
    // Running out of time is not a failure here; the loop simply ends, and the checks after the
    // call have to notice the missing entries.
    for (int f = 0; f < static_cast<int>(seconds * 60) && trace.size() < n; ++f) w.Frame();
  }
};

TEST_F(EmployeesTest, ShuttlesBetweenTheStopsWaitingAtEach) {
  EmployeeMover* m = Hire();
  // The departure is already recorded when Hire returns, before a single frame has run.
  EXPECT_EQ(trace, (std::vector<std::string>{"Started@way"}));
  EXPECT_FALSE(m->IsInteractable());
  EXPECT_EQ(Move(m), 1);
  Until(2);
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[1], "Stopped@load");
  EXPECT_TRUE(m->IsInteractable());
  EXPECT_EQ(Move(m), 0);
  EXPECT_FALSE(m->isCurrentDestinationLoad());  // flipped on arrival: the departure goes to unload
  Until(6);
  EXPECT_EQ(trace, (std::vector<std::string>{"Started@way", "Stopped@load", "Started@load",
                                             "Stopped@unload", "Started@unload", "Stopped@load"}));
  // Each wait is the stop's time in game time, to the frame.
  EXPECT_NEAR(times[2] - times[1], 2, 1.5f / 60);
  EXPECT_NEAR(times[4] - times[3], 2, 1.5f / 60);
  EXPECT_EQ(Move(m), 0);
}

TEST_F(EmployeesTest, WaitsAreEachStopsOwnAndStopWithTheTimeScale) {
  EmployeeMover* m = Hire(0.5f, 3);
  Until(4);
  EXPECT_NEAR(times[2] - times[1], 0.5f, 1.5f / 60);  // at the load stop
  ASSERT_EQ(trace[3], "Stopped@unload");
  w.world.clock().timeScale = 0;
  // 600 frames would be about 10 s at normal speed, far more than the 3 s wait, so a wait that
  // counted frames or real time would end here.
  w.Frames(600);
  EXPECT_EQ(trace.size(), 4u);  // a stopped clock never ends the wait
  EXPECT_TRUE(m->IsInteractable());
  w.world.clock().timeScale = 1;
  Until(5);
  EXPECT_EQ(trace[4], "Started@unload");
  EXPECT_NEAR(times[4] - times[3], 3, 1.5f / 60);  // game time: the frozen frames count for nothing
}

TEST_F(EmployeesTest, PauseDuringAWaitKeepsTheDeparture) {
  EmployeeMover* m = Hire();
  Until(2);
  float arrived = times[1];
  w.Seconds(0.5f);
  // Half a second into the 2 s wait. The employee already stands, so pausing raises no second
  // StoppedMoving, and the pending departure happens without a ResumeAll.
  manager->PauseAll();
  EXPECT_EQ(trace.back(), "Stopped@load");
  EXPECT_TRUE(m->IsInteractable());
  Until(4);
  EXPECT_EQ(trace[3], "Started@load");
  EXPECT_NEAR(times[3] - arrived, 2, 1.5f / 60);  // left when the wait ended, pause or not
  Until(5);
  EXPECT_EQ(trace[4], "Stopped@unload");
}

TEST_F(EmployeesTest, PauseWhileWalkingStopsItWhereItIsUntilResumed) {
  EmployeeMover* m = Hire();
  // At a speed of 6 it covers at most 2.4 of the 5.7 units in 0.4 s, so the pause is sure to catch
  // it on the way.
  w.Seconds(0.4f);
  manager->PauseAll();
  EXPECT_EQ(trace.back(), "Stopped@way");
  EXPECT_TRUE(m->IsInteractable());
  w.Seconds(0.5f);  // it slows to a halt
  engine::Vector3 held = m->transform().position();
  w.Seconds(3);
  EXPECT_LT(engine::Vector3::Distance(held, m->transform().position()), 0.01f);
  EXPECT_EQ(trace.size(), 2u);  // nothing scheduled: it stays put

  manager->ResumeAll();
  EXPECT_EQ(trace.back(), "Started@way");
  EXPECT_FALSE(m->IsInteractable());
  Until(4);
  EXPECT_EQ(trace[3], "Stopped@load");
}

TEST_F(EmployeesTest, ResumeWhileWalkingSetsOutAgainForTheSameStop) {
  EmployeeMover* m = Hire();
  w.Seconds(0.3f);
  manager->ResumeAll();
  // Resuming a walking employee raises StartedMoving again with no stop in between. The
  // destination flips only on arrival, so it still heads for the load stop.
  EXPECT_EQ(trace, (std::vector<std::string>{"Started@way", "Started@way"}));
  EXPECT_TRUE(m->isCurrentDestinationLoad());
  Until(3);
  EXPECT_EQ(trace[2], "Stopped@load");
}

TEST_F(EmployeesTest, CarriedInventoryTakesPickablesOnlyWhileItStands) {
  EmployeeMover* m = Hire();
  auto* inventory = m->GetComponent<Inventory::InventoryManager>();
  // The inventory shares the employee's object and refuses pickables while the employee walks,
  // even though it is empty.
  EXPECT_FALSE(inventory->CanTakePickable(ore));  // walking
  Until(2);
  EXPECT_TRUE(inventory->CanTakePickable(ore));  // waiting at the load stop
}

TEST_F(EmployeesTest, AssignerHiresAtItsPointAndManagerKeepsEveryHire) {
  auto* point = w.Object("Door");
  point->transform().SetPosition({2, 0, -3});
  auto* assigner = w.Object("Hire")->AddComponent<EmployeeAssigner>();
  assigner->_employeeManager = manager;
  assigner->_instantiatingPoint = &point->transform();
  assigner->_loadPoint = LOAD;
  assigner->_unloadTarget = UNLOAD;
  assigner->Assign();
  ASSERT_EQ(manager->activeEmployees().size(), 1u);
  EmployeeMover* first = manager->activeEmployees()[0].Get();
  // Checked with no frame in between, so this is where the employee was placed: x - 2 and z + 3
  // are its offsets from the door at {2, 0, -3}.
  EXPECT_LT(std::hypot(first->transform().position().x - 2, first->transform().position().z + 3),
            0.05f);
  EXPECT_EQ(first->transform().rotation(), engine::Quaternion::Identity());
  assigner->Assign();
  ASSERT_EQ(manager->activeEmployees().size(), 2u);
  EmployeeMover* second = manager->activeEmployees()[1].Get();
  // Six entries are counted over both employees together, not six for each, and the wait is capped
  // at 10 s.
  Until(6, 10);  // both reach the load stop, sharing it without walking through each other
  w.Seconds(0.5f);
  EXPECT_GT(std::hypot(first->transform().position().x - second->transform().position().x,
                       first->transform().position().z - second->transform().position().z),
            0.9f);

  // Without a manager, Assign logs an error and hires nobody; the earlier two hires stay listed.
  assigner->_employeeManager = nullptr;
  assigner->Assign();
  EXPECT_EQ(manager->activeEmployees().size(), 2u);
  // This has to be an ASSERT, because back() on an empty list is undefined.
  ASSERT_FALSE(w.log.Errors().empty());
  EXPECT_NE(w.log.Errors().back().find("has no employee manager"), std::string::npos);
}

// A listener that hires while PauseAll or ResumeAll walks the employees grows the list under
// the walk, between frames and inside a frame alike. The call acts on those hired when it began;
// the new hire sets out by itself.
TEST_F(EmployeesTest, AHireFromAMovingListenerJoinsTheListButNotTheCallUnderWay) {
  for (bool inFrame : {false, true}) {
    for (bool pause : {false, true}) {
      SCOPED_TRACE(std::string(inFrame ? "in a frame, " : "between frames, ") +
                   (pause ? "PauseAll" : "ResumeAll"));
      size_t before = manager->activeEmployees().size();
      EmployeeMover* first = Hire();
      EmployeeMover* second = Hire();
      EmployeeMover* hired = nullptr;
      auto hire = engine::Delegate<void()>::FromFunction([&] {
        if (!hired) hired = Hire();
      });
      (pause ? first->StoppedMoving : first->StartedMoving).AddListener(hire);
      trace.clear();
      auto call = [&] { pause ? manager->PauseAll() : manager->ResumeAll(); };
      if (inFrame) {
        engine::tween::After(0, call);
        w.Frame();
      } else {
        call();
      }
      ASSERT_NE(hired, nullptr);
      EXPECT_EQ(manager->activeEmployees().size(), before + 3);
      EXPECT_EQ(manager->activeEmployees().back(), hired);
      EXPECT_FALSE(hired->IsInteractable());  // walking, whatever the call did to the others
      EXPECT_EQ(first->IsInteractable(), pause);
      EXPECT_EQ(second->IsInteractable(), pause);
      // Every employee of the list before the call heard it once (the hire only its own start).
      size_t heard = std::count(trace.begin(), trace.end(), pause ? "Stopped@way" : "Started@way");
      EXPECT_EQ(heard, before + (pause ? 2 : 3));
      (pause ? first->StoppedMoving : first->StartedMoving).RemoveListener(hire);
      manager->ResumeAll();
    }
  }
}

// Between frames a scene load frees everything at once. A listener that loads one from inside
// PauseAll, ResumeAll or a hire ends the call there: the freed employees and manager are not
// touched again, and nobody else is paused or resumed.
TEST_F(EmployeesTest, ASceneLoadFromAMovingListenerBetweenFramesEndsTheCallQuietly) {
  enum class Call { PauseAll, ResumeAll, Hire };
  for (Call call : {Call::PauseAll, Call::ResumeAll, Call::Hire}) {
    SCOPED_TRACE(static_cast<int>(call));
    if (!manager) BuildSite();  // the last load took the previous one
    EmployeeMover* first = Hire();
    Hire();
    trace.clear();
    auto load = [&] { w.world.LoadScene("KitEmpty"); };
    auto listener = engine::Delegate<void()>::FromFunction(load);
    engine::Ref<EmployeeManager> kept = manager;
    if (call == Call::PauseAll) {
      first->StoppedMoving.AddListener(listener);
      manager->PauseAll();
    } else if (call == Call::ResumeAll) {
      first->StartedMoving.AddListener(listener);
      manager->ResumeAll();
    } else {
      MoveRecorder::afterStarted = load;
      EXPECT_EQ(Hire(), nullptr);
      MoveRecorder::afterStarted = nullptr;
    }
    EXPECT_FALSE(kept);
    manager = nullptr;
    EXPECT_EQ(trace.size(), 1u);  // the first one's, before its listener loaded the scene
    EXPECT_TRUE(w.world.FindAll<EmployeeMover>().empty());
    w.Frames(3);
  }
}

}  // namespace
}  // namespace Stackyard::testing
