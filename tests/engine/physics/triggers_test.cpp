#include <gtest/gtest.h>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// Records trigger callbacks as "object:Enter(other)".
class TriggerProbe : public Behaviour {
  ENGINE_TYPE(TriggerProbe, Behaviour)
 public:
  static std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
  }
  void OnTriggerEnter(Collider& c) override { Record("Enter", c); }
  void OnTriggerStay(Collider& c) override { Record("Stay", c); }
  void OnTriggerExit(Collider& c) override { Record("Exit", c); }

 private:
  void Record(const char* what, Collider& c) {
    Trace().push_back(sceneObject().name() + ":" + what + "(" + c.sceneObject().name() + ")");
  }
};

// One physics step per call, so every step's callbacks can be checked.
std::vector<std::string> Step(PhysicsScene& s) {
  TriggerProbe::Trace().clear();
  s.world.Step(0.02f);
  return TriggerProbe::Trace();
}

using Trace = std::vector<std::string>;

struct TriggerScene : PhysicsScene {
  BoxCollider* zone;
  RigidBody* box;
  TriggerScene() {
    zone = TriggerBox({0, 0, 0}, {2, 2, 2}, "Zone");
    zone->sceneObject().AddComponent<TriggerProbe>();
    box = DynamicBox({5, 0, 0}, {0.5f, 0.5f, 0.5f}, "Box");
    box->SetKinematic(true);
    box->sceneObject().AddComponent<TriggerProbe>();
  }
};

TEST(Triggers, EnterStayEveryStepThenExitToBothObjects) {
  TriggerScene s;
  EXPECT_EQ(Step(s), Trace{});
  s.box->transform().SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Box:Enter(Zone)"}));
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Box)", "Box:Stay(Zone)"}));
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Box)", "Box:Stay(Zone)"}));
  s.box->transform().SetPosition({5, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Exit(Box)", "Box:Exit(Zone)"}));
  EXPECT_EQ(Step(s), Trace{});
  EXPECT_EQ(s.physics().triggerPairCount(), 0u);
}

TEST(Triggers, DisablingOrDeactivatingOrDestroyingSendsExit) {
  TriggerScene s;
  s.box->transform().SetPosition({0.5f, 0, 0});
  Step(s);
  // The collider is switched off: both objects are still there and both hear of it.
  TriggerProbe::Trace().clear();
  s.box->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(TriggerProbe::Trace(), (Trace{"Zone:Exit(Box)", "Box:Exit(Zone)"}));
  EXPECT_EQ(Step(s), Trace{});
  s.box->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Box:Enter(Zone)"}));
  // The object goes inactive: only the zone hears.
  TriggerProbe::Trace().clear();
  s.box->sceneObject().SetActive(false);
  EXPECT_EQ(TriggerProbe::Trace(), (Trace{"Zone:Exit(Box)"}));
  s.box->sceneObject().SetActive(true);
  Step(s);
  // Destroyed: the exit comes with the destruction at the end of the frame.
  Destroy(&s.box->sceneObject());
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Box)", "Box:Stay(Zone)", "Zone:Exit(Box)"}));
  EXPECT_EQ(Step(s), Trace{});
  // The trigger itself destroyed while something is inside: the other side hears.
  RigidBody* other = s.DynamicBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}, "Other");
  other->SetKinematic(true);
  other->sceneObject().AddComponent<TriggerProbe>();
  Step(s);
  Destroy(&s.zone->sceneObject());
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Other)", "Other:Stay(Zone)", "Other:Exit(Zone)"}));
}

TEST(Triggers, StaticCollidersAndOtherTriggersAndFilteredLayersDoNotPair) {
  TriggerScene s;
  s.StaticBox({0, 0, 0}, {1, 1, 1}, "Pillar")->AddComponent<TriggerProbe>();
  s.TriggerBox({0.5f, 0, 0}, {1, 1, 1}, "Zone2")->sceneObject().AddComponent<TriggerProbe>();
  EXPECT_EQ(Step(s), Trace{});
  s.physics().SetLayersCollide(0, 7, false);
  s.box->sceneObject().SetLayer(7);
  s.box->transform().SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Step(s), Trace{});
  s.physics().SetLayersCollide(0, 7, true);
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Box:Enter(Zone)", "Zone2:Enter(Box)", "Box:Enter(Zone2)"}));
}

// A listener that switches the thing it hears about off while the step's callbacks go out.
class Deactivator : public Behaviour {
  ENGINE_TYPE(Deactivator, Behaviour)
 public:
  void OnTriggerEnter(Collider& c) override { c.sceneObject().SetActive(false); }
};

TEST(Triggers, CallbacksMayDeactivateWhatTheyHearAbout) {
  TriggerScene s;
  s.zone->sceneObject().AddComponent<Deactivator>();
  s.box->transform().SetPosition({0.5f, 0, 0});
  // The zone's probe hears the enter, the deactivator switches the box off, the zone hears
  // the exit at once, and the box's own enter is not delivered any more.
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Zone:Exit(Box)"}));
  EXPECT_EQ(Step(s), Trace{});
  EXPECT_TRUE(s.log.Errors().empty());
}

TEST(Triggers, ATriggerOnABodyRidesWithItAndTellsTheBodysObject) {
  PhysicsScene s;
  s.Ground(0);
  auto* player = s.Object("Player");
  player->transform().SetPosition({-3, 1.0f, 0});
  auto* body = player->AddComponent<RigidBody>();
  body->SetKinematic(true);
  player->AddComponent<TriggerProbe>();
  auto* reach = s.Object("Reach", player);
  auto* sensor = reach->AddComponent<SphereCollider>();
  sensor->SetTrigger(true);
  EXPECT_EQ(sensor->attachedBody(), body);
  s.DynamicBox({0, 0.5f, 0}, {1, 1, 1}, "Crate");
  EXPECT_EQ(Step(s), Trace{});
  std::vector<Trace> steps;
  for (int i = 0; i < 4; ++i) {
    body->MovePosition(body->position() + Vector3{0.8f, 0, 0});
    steps.push_back(Step(s));
  }
  // The sphere reaches the crate in the third step.
  EXPECT_EQ(steps, (std::vector<Trace>{{}, {}, {"Player:Enter(Crate)"}, {"Player:Stay(Crate)"}}));
}

}  // namespace
}  // namespace engine::testing
