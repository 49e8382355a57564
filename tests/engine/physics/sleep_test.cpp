// Sleeping bodies: a settled pile costs next to nothing, and whatever disturbs a sleeper wakes
// it (teleports, forces, things moved into it, support taken away), while queries, sensors and
// triggers see sleepers exactly as they see awake bodies.

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// A ground, a box resting on a box, a static wall to the right and a kinematic block to the
// left, stepped until all of them sleep.
struct RestingStack : PhysicsScene {
  SceneObject* ground;
  RigidBody* bottom;
  RigidBody* top;
  SceneObject* wall;
  RigidBody* block;
  RestingStack() {
    ground = Ground(0);
    bottom = DynamicBox({0, 0.5f, 0}, {1, 1, 1}, "Bottom");
    top = DynamicBox({0, 1.5f, 0}, {1, 1, 1}, "Top");
    wall = StaticBox({3, 1.5f, 0}, {1, 1, 1}, "Wall");
    block = DynamicBox({-3, 1.5f, 0}, {1, 1, 1}, "Block");
    block->SetKinematic(true);
    Seconds(4);
  }
  bool AllAsleep() const {
    return bottom->IsSleeping() && top->IsSleeping() && block->IsSleeping();
  }
};

TEST(Sleeping, ASettledStackSleepsAndWakesWhenDisturbed) {
  struct Case {
    const char* what;
    std::function<void(RestingStack&)> disturb;
    std::function<void(RestingStack&)> check;  // after two seconds more
  } cases[] = {
      {"its transform is written",
       [](RestingStack& s) {
         s.top->transform().SetPosition({5, 3, 0});
       },
       [](RestingStack& s) {
         EXPECT_NEAR(s.top->transform().position().x, 5, 0.05f);
         EXPECT_NEAR(s.top->transform().position().y, 0.5f, 0.05f);  // fell from where it was put
       }},
      {"a force is added",
       [](RestingStack& s) {
         s.top->AddForce({4, 0, 0}, ForceMode::VelocityChange);
       },
       [](RestingStack& s) { EXPECT_GT(s.top->transform().position().x, 0.6f); }},
      {"its velocity is set",
       [](RestingStack& s) {
         s.top->SetVelocity({0, 5, 0});
       },
       [](RestingStack& s) {
         EXPECT_NEAR(s.top->transform().position().y, 1.5f, 0.05f);
       }},  // up and back
      {"a static collider is moved into it",
       [](RestingStack& s) {
         s.wall->transform().SetPosition({0.9f, 1.5f, 0});
       },
       [](RestingStack& s) { EXPECT_LT(s.top->transform().position().x, -0.05f); }},
      {"a kinematic body pushes into it",
       [](RestingStack& s) {
         for (int i = 0; i < 40; ++i) {
           s.block->MovePosition(s.block->position() + Vector3{0.05f, 0, 0});
           s.world.Step(0.02f);
         }
       },
       [](RestingStack& s) {
         EXPECT_NEAR(s.block->transform().position().x, -1, 1e-4f);
         EXPECT_GT(s.top->transform().position().x, 0.4f);
       }},
      {"the box under it leaves the world",
       [](RestingStack& s) { s.bottom->sceneObject().SetActive(false); },
       [](RestingStack& s) { EXPECT_NEAR(s.top->transform().position().y, 0.5f, 0.05f); }},
      {"the ground under the stack is switched off",
       [](RestingStack& s) { s.ground->GetComponent<BoxCollider>()->SetEnabled(false); },
       [](RestingStack& s) {
         EXPECT_LT(s.bottom->transform().position().y, -5);
         EXPECT_LT(s.top->transform().position().y, -5);
       }},
      {"the box under it turns kinematic and is carried off",
       [](RestingStack& s) {
         s.bottom->SetKinematic(true);
         s.bottom->transform().SetPosition({0, 0.5f, 10});
       },
       [](RestingStack& s) {
         EXPECT_NEAR(s.bottom->position().z, 10, 1e-5f);
         EXPECT_NEAR(s.top->transform().position().y, 0.5f, 0.05f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestingStack s;
    ASSERT_TRUE(s.AllAsleep());
    EXPECT_NEAR(s.top->transform().position().y, 1.5f, 0.02f);
    c.disturb(s);
    s.world.Step(0.02f);
    EXPECT_FALSE(s.top->IsSleeping());
    s.Seconds(2);
    c.check(s);
  }
}

TEST(Sleeping, AnUndisturbedSleeperStaysAsleepAndPut) {
  RestingStack s;
  Vector3 before = s.top->transform().position();
  // The wall moves, but nowhere near the stack; the kinematic block moves away from it.
  s.wall->transform().SetPosition({3, 1.5f, 5});
  s.block->transform().SetPosition({-30, 1.5f, 0});
  s.Seconds(1);
  EXPECT_TRUE(s.top->IsSleeping());
  EXPECT_TRUE(s.bottom->IsSleeping());
  EXPECT_EQ(s.top->transform().position(), before);
}

TEST(Sleeping, AKinematicBodyMovedByItsTransformWhileAsleepIsFoundWhereItWent) {
  RestingStack s;
  ASSERT_TRUE(s.block->IsSleeping());
  s.block->transform().SetPosition({-3, 1.5f, 20});
  s.world.Step(0.02f);
  EXPECT_NEAR(s.block->position().z, 20, 1e-5f);
  PhysicsHit hit;
  ASSERT_TRUE(s.physics().Raycast({-3, 1.5f, 15}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.collider->attachedBody(), s.block);
  EXPECT_FALSE(s.physics().Raycast({-3, 1.5f, -5}, {0, 0, 1}, hit, 4));  // gone from its old place
  // Still again: it goes back to sleep where it is.
  s.Frames(3);
  EXPECT_TRUE(s.block->IsSleeping());
  EXPECT_NEAR(s.block->transform().position().z, 20, 1e-5f);
}

// Records trigger callbacks as "Enter(other)".
class TriggerLog : public Behaviour {
  ENGINE_TYPE(TriggerLog, Behaviour)
 public:
  std::vector<std::string> trace;
  void OnTriggerEnter(Collider& c) override {
    trace.push_back("Enter(" + c.sceneObject().name() + ")");
  }
  void OnTriggerStay(Collider& c) override {
    trace.push_back("Stay(" + c.sceneObject().name() + ")");
  }
  void OnTriggerExit(Collider& c) override {
    trace.push_back("Exit(" + c.sceneObject().name() + ")");
  }
};

TEST(Sleeping, SleepersAreSeenByQueriesSensorsAndTriggers) {
  RestingStack s;
  ASSERT_TRUE(s.AllAsleep());
  auto overlaps = s.physics().OverlapSphere({0, 1.5f, 0}, 0.2f);
  ASSERT_EQ(overlaps.size(), 1u);
  EXPECT_EQ(overlaps[0]->attachedBody(), s.top);

  auto* sensorObject = s.Object("Sensor");
  sensorObject->transform().SetPosition({0, 3, 0});
  auto* sensor = sensorObject->AddComponent<RangeSensor>();
  sensor->radius = 1.2f;
  EXPECT_EQ(sensor->DetectedObjects(), std::vector<SceneObject*>{&s.top->sceneObject()});

  // A trigger that comes to the sleeper, stays while nothing moves, and leaves.
  BoxCollider* zone = s.TriggerBox({0, 1.5f, 8}, {2, 0.5f, 2}, "Zone");
  auto* log = zone->sceneObject().AddComponent<TriggerLog>();
  s.world.Step(0.02f);
  EXPECT_TRUE(log->trace.empty());
  zone->transform().SetPosition({0, 1.5f, 0});
  s.world.Step(0.02f);
  s.world.Step(0.02f);
  s.world.Step(0.02f);
  EXPECT_EQ(log->trace, (std::vector<std::string>{"Enter(Top)", "Stay(Top)", "Stay(Top)"}));
  EXPECT_TRUE(s.top->IsSleeping());  // a trigger pushes nothing
  log->trace.clear();
  zone->transform().SetPosition({0, 1.5f, 8});
  s.world.Step(0.02f);
  EXPECT_EQ(log->trace, std::vector<std::string>{"Exit(Top)"});

  // A sleeper moved out of a still trigger by code leaves it; one moved in enters it.
  zone->transform().SetPosition({0, 1.5f, 0});
  s.world.Step(0.02f);
  s.Seconds(3);
  ASSERT_TRUE(s.top->IsSleeping());
  log->trace.clear();
  s.top->transform().SetPosition({0, 10, 30});
  s.world.Step(0.02f);
  EXPECT_EQ(log->trace, std::vector<std::string>{"Exit(Top)"});
}

// A body of several parts asleep in a trigger stays inside it with every part, whatever the
// shapes: the part pairs of two sleeping objects are still tested.
TEST(Sleeping, EveryPartOfASleeperStaysInATrigger) {
  using Add = Collider* (*)(SceneObject&);
  const std::pair<const char*, Add> shapes[] = {
      {"box", [](SceneObject& o) -> Collider* { return o.AddComponent<BoxCollider>(); }},
      {"sphere", [](SceneObject& o) -> Collider* { return o.AddComponent<SphereCollider>(); }},
      {"capsule", [](SceneObject& o) -> Collider* { return o.AddComponent<CapsuleCollider>(); }},
  };
  for (const auto& [zoneName, addZone] : shapes)
    for (const auto& [partName, addPart] : shapes) {
      SCOPED_TRACE(std::string(partName) + " parts in a " + zoneName);
      PhysicsScene s;
      auto* zone = s.Object("Zone");
      zone->transform().SetLocalScale({4, 4, 4});
      addZone(*zone)->SetTrigger(true);
      auto* body = s.Object("Body");
      body->transform().SetLocalScale({0.4f, 0.4f, 0.4f});
      body->AddComponent<RigidBody>()->SetKinematic(true);
      addPart(*body)->SetCenter({-0.5f, 0, 0});
      addPart(*body)->SetCenter({0.5f, 0, 0});
      for (int i = 0; i < 5; ++i) {
        s.world.Step(0.02f);
        EXPECT_EQ(s.physics().triggerPairCount(), 2u) << "step " << i;
      }
      EXPECT_TRUE(body->GetComponent<RigidBody>()->IsSleeping());
    }
}

}  // namespace
}  // namespace engine::testing
