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
    Instantiate(*brick, Vector3{(i % 10) * 3.0f, 0.5f, (i / 10) * 3.0f}, Quaternion::Identity(),
                level);
  SceneObject* later = s.Object("Later");
  later->SetActive(false);
  for (int i = 0; i < PER_WAY; ++i)
    Instantiate(*brick, Vector3{(i % 10) * 3.0f, 0.5f, 40 + (i / 10) * 3.0f},
                Quaternion::Identity(), later);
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

// Bodies leave Bullet's world together before the next step or query, and what they leave
// behind is where it belongs by then: a level torn down in one frame is gone for queries, what
// rested on it falls, a collider whose body went stands on its own (or joins the body above),
// and nothing of it is left in the world.
TEST(Unloading, BodiesThatLeaveTogetherAreGoneAndWhatTheyLeftIsWhereItBelongs) {
  PhysicsScene s;
  s.Ground(0);
  SceneObject* level = s.Object("Level");
  for (int i = 0; i < 30; ++i) {
    auto* brick = s.Object("Brick", level);
    brick->transform().SetPosition({(i % 6) * 1.0f, 0.5f, (i / 6) * 1.0f});
    brick->AddComponent<RigidBody>();
    brick->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  }
  RigidBody* resting = s.DynamicBox({2, 1.5f, 2}, {1, 1, 1}, "Resting");  // on the level's bricks
  // A body whose own body goes: its collider stands alone. A part with a body of its own under
  // another body: when its body goes, the part joins the one above.
  SceneObject* kept = &s.DynamicBox({20, 0.5f, 0}, {1, 1, 1}, "Kept")->sceneObject();
  RigidBody* above = s.DynamicBox({-20, 0.5f, 0}, {1, 1, 1}, "Above");
  auto* part = s.Object("Part", &above->sceneObject());
  part->transform().SetLocalPosition({0, 1, 0});
  RigidBody* partBody = part->AddComponent<RigidBody>();
  part->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  s.Seconds(1);
  ASSERT_NEAR(resting->transform().position().y, 1.5f, 0.05f);
  const size_t colliders = s.physics().colliderCount();

  Destroy(level);
  Destroy(kept->GetComponent<RigidBody>());
  Destroy(partBody);
  s.world.Step(0.0f);  // the destruction lands at the frame's end; no physics step runs
  PhysicsHit hit;
  ASSERT_TRUE(s.physics().Raycast({2, 5, 2}, Vector3::Down(), hit));  // the resting box
  EXPECT_EQ(hit.body(), resting);
  EXPECT_FALSE(s.physics().Raycast({4, 5, 0}, Vector3::Down(), hit, 4.9f));  // no brick left
  ASSERT_TRUE(s.physics().Raycast({20, 5, 0}, Vector3::Down(), hit));
  EXPECT_EQ(hit.body(), nullptr);  // the kept collider, standing alone
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  ASSERT_TRUE(s.physics().Raycast({-20, 5, 0}, Vector3::Down(), hit));
  EXPECT_EQ(hit.body(), above);  // the part, now part of the body above
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  EXPECT_EQ(s.physics().bodyCount(), 2u);
  EXPECT_EQ(s.physics().colliderCount(), colliders - 30);

  s.Seconds(1);
  EXPECT_NEAR(resting->transform().position().y, 0.5f, 0.05f);  // fell onto the ground
  EXPECT_NEAR(kept->transform().position().y, 0.5f, 1e-3f);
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

// A settled body no one touched is not read at all; every way of moving a sleeping body's
// transform (its own pose, a parent's, a reparenting) still takes the body there, and a layer
// change still reaches its collision filter.
TEST(Syncing, EveryWayToMoveASleeperReachesTheWorldAndUntouchedOnesAreNotRead) {
  struct Case {
    const char* name;
    void (*move)(SceneObject& body, SceneObject& holder, SceneObject& elsewhere);
  };
  const Case cases[] = {
      {"own position",
       [](SceneObject& b, SceneObject&, SceneObject&) {
         b.transform().SetPosition({8, 4, 1});
       }},
      {"own rotation",
       [](SceneObject& b, SceneObject&, SceneObject&) {
         b.transform().SetRotation(Quaternion::Euler(0, 0, 40));
       }},
      {"parent moved",
       [](SceneObject&, SceneObject& h, SceneObject&) {
         h.transform().SetPosition({5, 3, -2});
       }},
      {"parent turned",
       [](SceneObject&, SceneObject& h, SceneObject&) {
         h.transform().SetRotation(Quaternion::Euler(0, 90, 0));
       }},
      {"reparented", [](SceneObject& b, SceneObject&,
                        SceneObject& e) { b.transform().SetParent(&e.transform(), false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene s;
    s.Ground(0);
    SceneObject* holder = s.Object("Holder");
    SceneObject* elsewhere = s.Object("Elsewhere");
    elsewhere->transform().SetPosition({-6, 2, 3});
    std::vector<RigidBody*> pile;
    for (int i = 0; i < 12; ++i) {
      RigidBody* b = s.DynamicBox({(i % 4) * 2.0f, 0.5f, (i / 4) * 2.0f});
      b->sceneObject().SetParent(holder, true);
      pile.push_back(b);
    }
    s.Seconds(3);
    for (RigidBody* b : pile) ASSERT_TRUE(b->IsSleeping());
    s.Frames(3);
    EXPECT_EQ(s.physics().syncedBodyCount(), 0u);

    RigidBody* moved = pile[5];
    c.move(moved->sceneObject(), *holder, *elsewhere);
    const Vector3 wantPos = moved->transform().position();
    const Quaternion wantRot = moved->transform().rotation();
    s.world.Step(0.02f);
    EXPECT_FALSE(moved->IsSleeping());
    EXPECT_LT((moved->position() - wantPos).Magnitude(), 0.05f);
    EXPECT_GT(std::abs(Quaternion::Dot(moved->rotation(), wantRot)), 0.999f);
    // The step's write-back puts it there under its parent of now.
    EXPECT_LT((moved->transform().position() - wantPos).Magnitude(), 0.05f);
    EXPECT_GT(std::abs(Quaternion::Dot(moved->transform().rotation(), wantRot)), 0.999f);
  }

  // A sleeper's new layer reaches its collision filter: a box on a layer that ignores the new
  // one falls through it to the ground.
  PhysicsScene s;
  s.Ground(0);
  s.physics().SetLayersCollide(2, 3, false);
  RigidBody* sleeper = s.DynamicBox({0, 0.5f, 0});
  s.Seconds(3);
  ASSERT_TRUE(sleeper->IsSleeping());
  sleeper->sceneObject().SetLayer(2);
  s.world.Step(0.02f);
  EXPECT_EQ(s.physics().syncedBodyCount(), 1u);
  RigidBody* dropped = s.DynamicBox({0, 3, 0}, {1, 1, 1}, "Dropped");
  dropped->sceneObject().SetLayer(3);
  s.Seconds(1.5f);
  EXPECT_NEAR(dropped->transform().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace engine::testing
