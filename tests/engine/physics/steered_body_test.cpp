// A body steered by setting its velocity before every physics step: it moves exactly as told
// across the ground plane while gravity still pulls it, and standing still lets it sleep.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// Sets the body's horizontal velocity every physics step, keeping its vertical one.
class Steer : public Behaviour {
  ENGINE_TYPE(Steer, Behaviour)
 public:
  Vector3 wanted;
  void PhysicsUpdate() override {
    auto* body = GetComponent<RigidBody>();
    Vector3 v = body->velocity();
    body->SetVelocity({wanted.x, v.y, wanted.z});
  }
};

TEST(SteeredBody, MovesAtTheSetHorizontalVelocityWhileItFalls) {
  PhysicsScene s;
  RigidBody* body = s.DynamicSphere({0, 50, 0});
  auto* steer = body->sceneObject().AddComponent<Steer>();
  steer->wanted = {2, 0, -1};
  s.Frame();  // Start
  Vector3 start = body->transform().position();
  s.Seconds(1);
  Vector3 end = body->transform().position();
  EXPECT_NEAR(end.x - start.x, 2, 0.05f);
  EXPECT_NEAR(end.z - start.z, -1, 0.03f);
  EXPECT_LT(end.y - start.y, -4);  // about g/2 over a second: the vertical velocity was kept
}

TEST(SteeredBody, StandingStillItSleepsAndASteerWakesIt) {
  PhysicsScene s;
  s.Ground(0);
  RigidBody* body = s.DynamicBox({0, 0.5f, 0});
  body->SetFreezeRotation(true);
  auto* steer = body->sceneObject().AddComponent<Steer>();
  s.Seconds(3);
  EXPECT_TRUE(body->IsSleeping()) << "setting its own zero velocity every step keeps it awake";
  steer->wanted = {3, 0, 0};
  s.Seconds(1);
  EXPECT_FALSE(body->IsSleeping());
  EXPECT_GT(body->transform().position().x, 2.5f);
  steer->wanted = {};
  s.Seconds(3);
  EXPECT_TRUE(body->IsSleeping());
}

}  // namespace
}  // namespace engine::testing
