#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/physics/bare_bullet.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

TEST(RigidBodies, FallUnderGravityAndSettleOnTheGround) {
  PhysicsScene s;
  s.Ground(0);
  RigidBody* box = s.DynamicBox({0, 5, 0});
  RigidBody* ball = s.DynamicSphere({3, 2, 0}, 0.25f);
  s.Seconds(0.5f);
  // Free fall: y = 5 - g t² / 2 after 0.5 s (25 steps of 0.02 s, semi-implicit Euler).
  EXPECT_NEAR(box->transform().position().y, 5 - 0.5f * 9.81f * 0.25f, 0.1f);
  EXPECT_LT(box->velocity().y, -4.5f);
  s.Seconds(3);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.03f);
  EXPECT_NEAR(box->velocity().Magnitude(), 0, 0.05f);
  EXPECT_TRUE(s.log.Errors().empty());
}

TEST(RigidBodies, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
  PhysicsScene s;
  s.Ground(0);
  RigidBody* kin = s.DynamicBox({0, 0.5f, 0}, {1, 1, 1}, "Pusher");
  kin->SetKinematic(true);
  RigidBody* loose = s.DynamicBox({1.2f, 0.5f, 0});
  s.Frames(10);
  EXPECT_NEAR(kin->transform().position().y, 0.5f, 1e-5f);  // no gravity on kinematic bodies
  // Code moves the kinematic body's transform: the body goes along (a teleport).
  kin->transform().SetPosition({-5, 0.5f, 0});
  s.Frame();
  EXPECT_NEAR(kin->position().x, -5, 1e-5f);
  // MovePosition sweeps through the next step and pushes the loose box.
  kin->transform().SetPosition({0, 0.5f, 0});
  s.Frame();
  for (int i = 0; i < 30; ++i) {
    kin->MovePosition(kin->position() + Vector3{0.05f, 0, 0});
    s.world.Step(0.02f);
  }
  EXPECT_NEAR(kin->transform().position().x, 1.5f, 1e-4f);
  EXPECT_GT(loose->transform().position().x, 2.1f);
  // Forces never move a kinematic body.
  kin->AddForce({0, 1000, 0}, ForceMode::VelocityChange);
  s.Frames(5);
  EXPECT_NEAR(kin->transform().position().y, 0.5f, 1e-5f);
}

TEST(RigidBodies, ForceModes) {
  // One step of 0.02 s without gravity: force and acceleration spread over the step,
  // impulse and velocity change at once; mass divides force and impulse only.
  struct Case {
    ForceMode mode;
    float mass;
    float expected;
  } cases[] = {
      {ForceMode::Force, 2, 10 / 2.0f * 0.02f},
      {ForceMode::Acceleration, 2, 10 * 0.02f},
      {ForceMode::Impulse, 2, 10 / 2.0f},
      {ForceMode::VelocityChange, 2, 10},
  };
  for (const Case& c : cases) {
    PhysicsScene s;
    RigidBody* b = s.DynamicBox({0, 0, 0});
    b->SetUseGravity(false);
    b->SetMass(c.mass);
    b->AddForce({10, 0, 0}, c.mode);
    s.world.Step(0.02f);
    EXPECT_NEAR(b->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    // A force lasts one step only.
    s.world.Step(0.02f);
    EXPECT_NEAR(b->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
  }
}

TEST(RigidBodies, TorqueVelocityChangeAndFreezeRotation) {
  PhysicsScene s;
  RigidBody* b = s.DynamicBox({0, 0, 0});
  b->SetUseGravity(false);
  b->SetAngularDrag(0);
  b->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
  s.world.Step(0.02f);
  EXPECT_NEAR(b->angularVelocity().y, 3, 1e-3f);
  RigidBody* frozen = s.DynamicBox({5, 0, 0});
  frozen->SetFreezeRotation(true);
  frozen->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
  s.world.Step(0.02f);
  EXPECT_EQ(frozen->angularVelocity(), Vector3::Zero());
}

TEST(RigidBodies, SpinIsLimitedAfterEveryStep) {
  PhysicsScene s;
  RigidBody* capped = s.DynamicBox({0, 0, 0});
  RigidBody* free = s.DynamicBox({5, 0, 0});
  free->SetMaxAngularSpeed(100);
  for (RigidBody* b : {capped, free}) {
    b->SetUseGravity(false);
    b->SetAngularDrag(0);
    b->AddTorque({30, 0, 40}, ForceMode::VelocityChange);  // 50 rad/s
  }
  s.world.Step(0.02f);
  // Slowed to the default limit, about the same axis.
  EXPECT_NEAR(capped->angularVelocity().Magnitude(), 7, 1e-3f);
  EXPECT_NEAR(capped->angularVelocity().x / capped->angularVelocity().z, 0.75f, 1e-3f);
  EXPECT_NEAR(free->angularVelocity().Magnitude(), 50, 1e-2f);
}

TEST(RigidBodies, DragAndGravityOffAndTeleport) {
  PhysicsScene s;
  RigidBody* b = s.DynamicBox({0, 10, 0});
  b->SetUseGravity(false);
  b->SetDrag(5);
  b->SetVelocity({10, 0, 0});
  s.world.Step(0.02f);
  EXPECT_NEAR(b->velocity().x, 10 * (1 - 5 * 0.02f), 1e-3f);
  EXPECT_NEAR(b->transform().position().y, 10, 1e-5f);
  // Setting a dynamic body's transform places the body there.
  b->transform().SetPosition({0, 20, 0});
  s.world.Step(0.02f);
  EXPECT_NEAR(b->position().y, 20, 1e-5f);
}

TEST(RigidBodies, CollisionDetectionOffFallsThroughAndHidesFromQueries) {
  PhysicsScene s;
  s.Ground(0);
  RigidBody* b = s.DynamicBox({0, 2, 0});
  b->SetDetectCollisions(false);
  s.Seconds(1);
  EXPECT_LT(b->transform().position().y, -1);
  PhysicsHit hit;
  EXPECT_FALSE(s.physics().Raycast({0, -2, -5}, {0, 0, 1}, hit, 10) &&
               hit.collider->attachedBody() == b);
  b->SetDetectCollisions(true);
  b->SetKinematic(true);
  b->transform().SetPosition({0, 3, 0});
  s.Frames(2);
  ASSERT_TRUE(s.physics().Raycast({0, 3, -5}, {0, 0, 1}, hit, 10));
  EXPECT_EQ(hit.collider->attachedBody(), b);
}

TEST(RigidBodies, CollidersBelowABodyArePartOfItAndLayersFilterContacts) {
  PhysicsScene s;
  s.Ground(0);
  auto* root = s.Object("Car");
  root->transform().SetPosition({0, 3, 0});
  auto* body = root->AddComponent<RigidBody>();
  auto* left = s.Object("Left", root);
  left->transform().SetLocalPosition({-1, 0, 0});
  auto* lc = left->AddComponent<BoxCollider>();
  auto* right = s.Object("Right", root);
  right->transform().SetLocalPosition({1, 0, 0});
  right->AddComponent<BoxCollider>();
  EXPECT_EQ(lc->attachedBody(), body);
  s.Seconds(2);
  // The two boxes fall as one and rest level on the ground.
  EXPECT_NEAR(root->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(left->transform().position().y, right->transform().position().y, 0.02f);

  // Layers 8 and 9 do not collide: a box on 8 falls through a floor on 9.
  s.physics().SetLayersCollide(8, 9, false);
  auto* floor = s.StaticBox({80, 0, 0}, {4, 1, 4}, "Floor9");  // beyond the ground
  floor->SetLayer(9);
  RigidBody* ghost = s.DynamicBox({80, 3, 0});
  RigidBody* lander = s.DynamicBox({81, 3, 0});  // layer 0 still lands on it
  ghost->sceneObject().SetLayer(8);
  s.Seconds(1.5f);
  EXPECT_LT(ghost->transform().position().y, -1);
  EXPECT_NEAR(lander->transform().position().y, 1.0f, 0.05f);
  EXPECT_TRUE(s.physics().LayersCollide(8, 8));
  EXPECT_FALSE(s.physics().LayersCollide(9, 8));
}

TEST(RigidBodies, SettingsAssetSetsTheMatrixAndGravity) {
  PhysicsScene s;
  auto* settings = s.world.content().CreateAsset<PhysicsSettings>("physics");
  settings->gravity = {0, -2, 0};
  settings->ignoredLayerPairs = {{10, 6}, {3}, {40, 1}};
  s.physics().ApplySettings(*settings);
  EXPECT_FALSE(s.physics().LayersCollide(6, 10));
  EXPECT_TRUE(s.physics().LayersCollide(6, 6));
  EXPECT_NEAR(s.physics().gravity().y, -2, 1e-6f);
  EXPECT_EQ(s.log.Errors().size(), 2u);  // the malformed pairs
}

TEST(RigidBodies, DeactivatedBodiesLeaveAndReturnWithTheirMotion) {
  PhysicsScene s;
  RigidBody* b = s.DynamicBox({0, 0, 0});
  b->SetUseGravity(false);
  b->SetVelocity({1, 0, 0});
  s.world.Step(0.02f);
  b->sceneObject().SetActive(false);
  EXPECT_EQ(s.physics().bodyCount(), 0u);
  EXPECT_EQ(s.physics().colliderCount(), 0u);
  b->AddForce({1, 0, 0}, ForceMode::VelocityChange);
  b->sceneObject().SetActive(true);
  EXPECT_NEAR(b->velocity().x, 2, 1e-5f);
  Destroy(&b->sceneObject());
  s.Frame();
  EXPECT_EQ(s.physics().bodyCount(), 0u);
}

// The same scene stepped twice from the same seed: identical poses at every step.
std::vector<std::vector<float>> RunPile() {
  PhysicsScene s;
  s.Ground(0);
  s.StaticBox({0, 1, 0}, {2, 2, 0.5f});
  std::vector<RigidBody*> bodies;
  for (int i = 0; i < 40; ++i) {
    Vector3 p = Random::InsideUnitSphere() * 3 + Vector3{0, 6 + i * 0.3f, 0};
    RigidBody* b = i % 2 ? s.DynamicBox(p, {0.5f, 0.5f, 0.5f}) : s.DynamicSphere(p, 0.2f);
    b->transform().SetRotation(Random::Rotation());
    bodies.push_back(b);
  }
  std::vector<std::vector<float>> poses;
  for (int step = 0; step < 150; ++step) {
    s.Frame();
    std::vector<float> row;
    for (RigidBody* b : bodies) {
      Vector3 p = b->transform().position();
      Quaternion q = b->transform().rotation();
      row.insert(row.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    poses.push_back(std::move(row));
  }
  return poses;
}

TEST(RigidBodies, TheSameSceneTwiceGivesIdenticalPosesEveryStep) {
  auto first = RunPile();
  auto second = RunPile();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "frame " << i;
  EXPECT_NE(first.front(), first.back());  // things did move
}

}  // namespace
}  // namespace engine::testing

namespace engine {
namespace {

// A body's shape is rebuilt when one of its colliders changes (turns into a trigger, changes
// size, leaves): the body must never keep using the shape that was replaced.
TEST(BodyShapeTest, ChangingACollidersKindOrSizeOnALiveBodyKeepsTheBodyWhole) {
  testing::PhysicsScene s;
  s.Ground();
  RigidBody* body = s.DynamicBox({0, 3, 0});
  auto* extra = body->sceneObject().AddComponent<SphereCollider>();
  extra->SetRadius(0.7f);
  s.Frames(5);
  extra->SetTrigger(true);
  s.Frames(2);
  auto hits = s.physics().OverlapSphere(body->transform().position(), 2.0f);
  EXPECT_FALSE(hits.empty());
  body->sceneObject().GetComponent<BoxCollider>()->SetSize({2, 0.5f, 2});
  extra->SetTrigger(false);
  extra->SetRadius(0.3f);
  s.Frames(2);
  Destroy(extra);
  s.Seconds(2);
  // Still a body that rests on the ground with its remaining box (half height 0.25).
  EXPECT_NEAR(body->transform().position().y, 0.25f, 0.05f);
  hits = s.physics().OverlapSphere(body->transform().position(), 1.0f);
  EXPECT_FALSE(hits.empty());
}

}  // namespace
}  // namespace engine

namespace engine::testing {
namespace {

// Colliders joining and leaving a body one by one change its compound shape in place: every
// query still names the right collider, and the body has the mass it would have if built anew.
TEST(RigidBodies, ManyCollidersJoinAndLeaveABodyInPlace) {
  PhysicsScene s;
  auto* root = s.Object("Wall");
  auto* body = root->AddComponent<RigidBody>();
  body->SetKinematic(true);
  std::vector<BoxCollider*> boxes;
  for (int i = 0; i < 400; ++i) {
    auto* child = s.Object("Brick" + std::to_string(i), root);
    child->transform().SetLocalPosition(
        {static_cast<float>(i % 20), static_cast<float>(i / 20), 0});
    auto* box = child->AddComponent<BoxCollider>();
    box->SetSize({0.9f, 0.9f, 0.9f});
    boxes.push_back(box);
  }
  s.Frames(1);
  auto hitAt = [&](float x, float y) -> Collider* {
    PhysicsHit hit;
    return s.physics().Raycast({x, y, -5}, {0, 0, 1}, hit, 10) ? hit.collider : nullptr;
  };
  EXPECT_EQ(hitAt(3, 2), boxes[43]);
  // Every other brick goes: the rest move into the freed places of the shape.
  for (int i = 0; i < 400; i += 2) Destroy(&boxes[i]->sceneObject());
  s.Frames(1);
  EXPECT_EQ(hitAt(2, 2), nullptr);
  EXPECT_EQ(hitAt(3, 2), boxes[43]);
  EXPECT_EQ(hitAt(19, 19), boxes[399]);
  EXPECT_EQ(hitAt(1, 0), boxes[1]);
  EXPECT_EQ(hitAt(0, 0), nullptr);
}

// The benchmark's bare copy follows the world through a level's history: a body that left the
// world leaves the copy, a new one comes in, and what stayed keeps its shapes (the sanitizer
// run sees a kept copy that lost them), so the boxes still land on the ground and sleep there.
TEST(BareBulletCopyTest, AFollowingCopyDropsWhatLeftAndKeepsWhatStayed) {
  PhysicsScene s;
  s.Ground(0);
  s.DynamicBox({0, 2, 0}, {1, 1, 1}, "Stays");
  RigidBody* leaves = s.DynamicBox({5, 2, 0}, {1, 1, 1}, "Leaves");
  s.Frame();
  BareBulletCopy copy(s.physics());
  ASSERT_EQ(copy.bodyCount(), 2u);
  Destroy(&leaves->sceneObject());
  s.DynamicBox({-5, 2, 0}, {1, 1, 1}, "Comes");
  s.Frame();
  copy.Follow(s.physics());
  EXPECT_EQ(copy.bodyCount(), 2u);
  for (int i = 0; i < 600 && copy.awakeBodyCount() > 0; ++i) copy.Step(1 / 60.0f);
  EXPECT_EQ(copy.awakeBodyCount(), 0u);
}

}  // namespace
}  // namespace engine::testing
