// Loading and stepping at scale: a level's bodies are built once each, with every collider they
// have, however the level's objects come in; and a step writes back only the bodies that moved,
// while a sleeper whose transform code sets still goes where it was put.

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// A brick of two parts: a box on the body's object and a second box on a child, above it, and a
// trigger on another child (it rides along, and takes no part in the shape).
SceneObject* TwoPartBrick(PhysicsScene& s) {
  SceneObject* brick = s.Template("Brick");
  brick->AddComponent<RigidBody>();
  brick->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  auto* top = SceneObject::Create("Top", brick);
  top->transform().SetLocalPosition({0, 1, 0});
  top->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  auto* sensor = SceneObject::Create("Sensor", brick);
  auto* trigger = sensor->AddComponent<BoxCollider>();
  trigger->SetSize({0.5f, 0.5f, 0.5f});
  trigger->SetTrigger(true);
  return brick;
}

TEST(Loading, ALevelBuildsEachBodyOnceWithAllItsColliders) {
  PhysicsScene s;
  s.Ground(0);
  SceneObject* brick = TwoPartBrick(s);
  s.Frame();
  const uint64_t before = s.physics().bodyBuildCount();

  // Instantiated one by one into an active level, and as the children of a level activated at
  // once: either way each body is built once.
  SceneObject* level = s.Object("Level");
  constexpr int PER_WAY = 60;
  for (int i = 0; i < PER_WAY; ++i)
    Instantiate(*brick, Vector3{(i % 10) * 3.0f, 0.5f, (i / 10) * 3.0f}, Quaternion::Identity(), level);
  SceneObject* later = s.Object("Later");
  later->SetActive(false);
  for (int i = 0; i < PER_WAY; ++i)
    Instantiate(*brick, Vector3{(i % 10) * 3.0f, 0.5f, 40 + (i / 10) * 3.0f}, Quaternion::Identity(), later);
  later->SetActive(true);
  s.Frame();
  EXPECT_EQ(s.physics().bodyBuildCount() - before, static_cast<uint64_t>(2 * PER_WAY));
  EXPECT_EQ(s.physics().bodyCount(), static_cast<size_t>(2 * PER_WAY));

  // The bodies have both boxes: the upper one stands on the lower, which rests on the ground.
  s.Seconds(1);
  PhysicsHit hit;
  ASSERT_TRUE(s.physics().Raycast({0, 5, 0}, Vector3::Down(), hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 0.05f);
  EXPECT_NEAR(level->child(0)->transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(s.physics().bodyBuildCount() - before, static_cast<uint64_t>(2 * PER_WAY));
}

TEST(Loading, ABodyIsInTheWorldForQueriesBeforeTheFirstStep) {
  PhysicsScene s;
  RigidBody* box = s.DynamicBox({0, 3, 0}, {2, 2, 2});
  box->SetUseGravity(false);
  box->AddForce({0, 0, 5}, ForceMode::VelocityChange);  // kept until the body is built
  PhysicsHit hit;
  ASSERT_TRUE(s.physics().Raycast({0, 10, 0}, Vector3::Down(), hit));
  EXPECT_EQ(hit.body(), box);
  EXPECT_NEAR(hit.point.y, 4.0f, 1e-3f);
  EXPECT_EQ(s.physics().bodyBuildCount(), 1u);
  EXPECT_NEAR(box->velocity().z, 5.0f, 1e-4f);
  s.world.Step(0.02f);
  EXPECT_NEAR(box->transform().position().z, 0.1f, 1e-3f);
  EXPECT_EQ(s.physics().bodyBuildCount(), 1u);
}

TEST(Loading, ACollidersLeavingABodyBeforeItJoinsLeavesTheRestOfItsShape) {
  PhysicsScene s;
  s.Ground(0);
  SceneObject* brick = TwoPartBrick(s);
  SceneObject* copy = Instantiate(*brick, Vector3{0, 0.5f, 0}, Quaternion::Identity());
  copy->child(0)->SetActive(false);  // the upper box goes before any step
  s.Seconds(1);
  PhysicsHit hit;
  ASSERT_TRUE(s.physics().Raycast({0, 5, 0}, Vector3::Down(), hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
  EXPECT_EQ(s.physics().bodyBuildCount(), 1u);
}

TEST(Syncing, OnlyBodiesTheStepMovedAreWrittenBackAndASetSleeperStillMoves) {
  PhysicsScene s;
  s.Ground(0);
  std::vector<RigidBody*> pile;
  for (int i = 0; i < 20; ++i) pile.push_back(s.DynamicBox({(i % 5) * 2.0f, 0.5f, (i / 5) * 2.0f}));
  s.Seconds(4);
  for (RigidBody* b : pile) ASSERT_TRUE(b->IsSleeping());
  EXPECT_EQ(s.physics().writtenBackCount(), 0u);

  // A ball rolling far off: it alone is written back, step after step.
  RigidBody* ball = s.DynamicSphere({-20, 0.5f, 0});
  ball->SetVelocity({-3, 0, 0});
  s.Frames(10);
  EXPECT_EQ(s.physics().writtenBackCount(), 1u);
  for (RigidBody* b : pile) EXPECT_TRUE(b->IsSleeping());

  // A sleeper set by code (the dirty path) goes where it was put, and falls from there.
  RigidBody* moved = pile[7];
  moved->transform().SetPosition({30, 3, 30});
  s.world.Step(0.02f);
  EXPECT_FALSE(moved->IsSleeping());
  EXPECT_NEAR(moved->position().x, 30, 1e-3f);
  EXPECT_EQ(s.physics().writtenBackCount(), 2u);
  s.Seconds(2);
  EXPECT_NEAR(moved->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(moved->transform().position().x, 30, 0.05f);
}

}  // namespace
}  // namespace engine::testing
