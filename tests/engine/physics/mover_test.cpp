/*
 * Drives a CharacterMover through small physics scenes and checks where it ends up: on flat
 * ground, against walls, steps and slopes, over an edge, and at rest while its surroundings
 * change. A test builds a MoverScene, adds the colliders it needs, sets a move direction and lets
 * time pass before reading position, speed and grounded state. The direction stays in force until
 * it is set again, so stopping takes an explicit zero direction. Expected distances follow from a
 * top speed of 5, a run-up at 40 per second squared and a capsule radius of 0.5.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// Brings no ground of its own: without a collider under it the mover falls. Its position is the
// point at its feet, one unit below the capsule's centre.
struct MoverScene : PhysicsScene {
  CharacterMover* mover;
  explicit MoverScene(Vector3 start = {0, 0, 0}) {
    auto* o = Object("Player");
    // Placed before the mover is added, so the mover starts out at start and not at the origin.
    o->transform().SetPosition(start);
    mover = o->AddComponent<CharacterMover>();
  }
  Vector3 position() { return mover->transform().position(); }
};

TEST(CharacterMover, WalksOnFlatGroundAtItsSpeedAndTurns) {
  MoverScene s;
  s.Ground(0);
  ASSERT_NE(s.mover->capsule(), nullptr);  // added, standing on the origin
  EXPECT_EQ(s.mover->capsule()->center(), (Vector3{0, 1, 0}));
  s.Frames(5);
  EXPECT_TRUE(s.mover->isGrounded());
  EXPECT_NEAR(s.position().y, 0, 0.02f);
  EXPECT_EQ(s.mover->currentSpeed(), 0);
  s.mover->SetMoveDirection({1, 0, 0});
  s.Seconds(1);
  EXPECT_NEAR(s.mover->currentSpeed(), 5, 0.05f);
  // Reaching speed 5 at 40 per second squared takes 0.125 s and costs 0.5 * 5 * 0.125 = 0.3125, so
  // x ends near 4.69.
  EXPECT_NEAR(s.position().x, 5 - 0.5f * 5 * 5 / 40.0f, 0.15f);  // minus the run-up
  EXPECT_NEAR(s.position().y, 0, 0.02f);
  EXPECT_NEAR(s.mover->transform().forward().x, 1, 1e-3f);
  s.mover->SetMoveDirection({});
  s.Seconds(0.5f);
  EXPECT_EQ(s.mover->currentSpeed(), 0);
}

TEST(CharacterMover, SlidesAlongAWall) {
  MoverScene s;
  s.Ground(0);
  s.StaticBox({2, 1, 0}, {1, 2, 40});  // wall face at x = 1.5
  s.mover->SetMoveDirection(Vector3{1, 0, 1}.Normalized());
  s.Seconds(1.5f);
  // The capsule's radius of 0.5 stops its centre at 1.5 - 0.5 = 1.0, with 0.01 to spare.
  EXPECT_LT(s.position().x, 1.5f - 0.5f + 0.01f);
  EXPECT_GT(s.position().x, 0.9f);
  EXPECT_GT(s.position().z, 3.0f);  // kept going along the wall
  // The speed reported is the one achieved, not the one asked for: only the z part of the diagonal
  // survives the wall, about 3.54.
  EXPECT_NEAR(s.mover->currentSpeed(), 5 * 0.7071f, 0.2f);
  // Straight into it: stands still.
  s.mover->SetMoveDirection({1, 0, 0});
  s.Seconds(0.5f);
  EXPECT_LT(s.mover->currentSpeed(), 0.1f);  // sweep precision, not progress
  EXPECT_LT(s.position().x, 1.0f);
}

TEST(CharacterMover, ClimbsAStepButNotAWall) {
  MoverScene s;
  s.Ground(0);
  s.StaticBox({3, 0.1f, 0}, {2, 0.2f, 4}, "Step");   // top at 0.2, below the step offset
  s.StaticBox({3, 0.5f, 3}, {2, 1.0f, 2}, "Ledge");  // top at 1.0: a wall
  s.mover->SetMoveDirection({1, 0, 0});
  // Long enough to get onto the step but not across it: 5 * 0.7 - 0.31 is about 3.2, and the step
  // runs from x = 2 to 4.
  s.Seconds(0.7f);
  EXPECT_GT(s.position().x, 2.5f);
  EXPECT_LT(s.position().x, 3.9f);
  EXPECT_NEAR(s.position().y, 0.2f, 0.03f);
  EXPECT_TRUE(s.mover->isGrounded());

  // A second scene starts at z = 3, in line with the ledge, which the first walk passed by at z =
  // 0.
  MoverScene t({0, 0, 3});
  t.Ground(0);
  t.StaticBox({3, 0.5f, 3}, {2, 1.0f, 2}, "Ledge");
  t.mover->SetMoveDirection({1, 0, 0});
  t.Seconds(1);
  // The ledge's face is at x = 2, so the centre stops at 2 - 0.5 = 1.5.
  EXPECT_LT(t.position().x, 1.51f);
  EXPECT_NEAR(t.position().y, 0, 0.03f);
}

TEST(CharacterMover, WalksDownASlopeWithoutLeavingTheGround) {
  MoverScene s({0, 3, 0});
  // A 20° slope going down along +x, its surface through (0, 2.5, 0).
  auto* slope =
      s.StaticBox({0, 2.5f - 0.5f / std::cos(20 * math::DEG_TO_RAD), 0}, {40, 1, 6}, "Slope");
  // The tilt is why the box's centre was set 0.5 / cos(20°), about 0.53, below the surface point:
  // that is half its thickness measured vertically.
  slope->transform().SetRotation(Quaternion::Euler(0, 0, -20));
  s.Seconds(1);
  ASSERT_TRUE(s.mover->isGrounded());
  s.mover->SetMoveDirection({1, 0, 0});
  // Counted frame by frame, since a short hop would not show in a check after the walk.
  int airborne = 0;
  for (int i = 0; i < 60; ++i) {
    s.Frame();
    if (!s.mover->isGrounded()) ++airborne;
  }
  EXPECT_EQ(airborne, 0);
  float x = s.position().x;
  EXPECT_GT(x, 3);
  // The surface drops by tan(20°), about 0.364, per unit of x. A round capsule end touches a slope
  // beside its lowest point, which leaves the feet about 0.03 above the surface, within the
  // tolerance.
  EXPECT_NEAR(s.position().y, 2.5f - x * std::tan(20 * math::DEG_TO_RAD), 0.05f);
}

TEST(CharacterMover, WalksOffAnEdgeAndFallsBelowMinusTwo) {
  MoverScene s;
  s.Ground(0, {4, 1, 4});  // ends at x = 2
  s.mover->SetMoveDirection({1, 0, 0});
  s.Seconds(0.5f);
  // The centre is near x = 2.2, already past the edge, but the capsule's radius still rests on it.
  EXPECT_TRUE(s.mover->isGrounded());
  s.Seconds(1.5f);
  EXPECT_FALSE(s.mover->isGrounded());
  EXPECT_LT(s.position().y, -2);
  EXPECT_GT(s.position().x, 4);
  EXPECT_LT(s.mover->velocity().y, -5);
}

TEST(CharacterMover, ADisabledMoverStaysPut) {
  MoverScene s({0, 5, 0});
  s.mover->SetMoveDirection({1, 0, 0});
  // The direction is set first, so this shows that disabling stops a walk already asked for as
  // well as the fall: there is no ground here.
  s.mover->SetEnabled(false);
  s.Seconds(0.5f);
  EXPECT_EQ(s.position(), (Vector3{0, 5, 0}));
  EXPECT_EQ(s.mover->currentSpeed(), 0);
}

TEST(CharacterMover, ItsCapsuleReportsTriggers) {
  MoverScene s;
  s.Ground(0);
  s.TriggerBox({3, 1, 0}, {1, 2, 1}, "Till");
  struct Counter : Behaviour {
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
  };
  auto* counter = s.mover->sceneObject().AddComponent<Counter>();
  s.mover->SetMoveDirection({1, 0, 0});
  s.Seconds(0.7f);
  // By now x is about 3.2, inside the trigger's span of 2.5 to 3.5, so the stays go on while the
  // mover stands still.
  s.mover->SetMoveDirection({});
  s.Seconds(0.3f);
  EXPECT_GT(counter->stays, 5);
}

// A mover standing still costs next to nothing, but whatever could move it still does.
TEST(CharacterMover, StandingStillItStillReactsToWhatChangesAroundIt) {
  // One disturbance per row, applied to a mover at rest on a platform whose top is at 1. An
  // expectedY of 0 means it fell to the ground below.
  struct Case {
    const char* what;
    std::function<void(MoverScene&, SceneObject* platform)> disturb;
    float expectedY;  // after two seconds
  } cases[] = {
      {"nothing", [](MoverScene&, SceneObject*) {}, 1},
      {"its platform is switched off",
       [](MoverScene&, SceneObject* p) { p->GetComponent<BoxCollider>()->SetEnabled(false); }, 0},
      {"its platform is moved away",
       [](MoverScene&, SceneObject* p) {
         p->transform().SetPosition({20, 0.5f, 0});
       },
       0},
      {"its platform is lowered",
       [](MoverScene&, SceneObject* p) {
         // Half the platform's height of 1 added to the centre at 0.2 puts the top at 0.7.
         p->transform().SetPosition({0, 0.2f, 0});
       },
       0.7f},
      {"its layer stops colliding with the platform",
       [](MoverScene& s, SceneObject*) { s.mover->sceneObject().SetLayer(5); }, 0},
      {"the layer matrix changes",
       [](MoverScene& s, SceneObject*) { s.physics().SetLayersCollide(0, 3, false); }, 0},
      {"it is put somewhere else",
       [](MoverScene& s, SceneObject*) {
         s.mover->transform().SetPosition({0, 4, 0});
       },
       1},
      {"gravity turns upwards",
       [](MoverScene& s, SceneObject*) {
         s.physics().SetGravity({0, 1, 0});
       },
       1},  // stays grounded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MoverScene s({0, 1, 0});
    // Switched off before the mover changes layer, so that the layer change alone takes the
    // platform away while the ground still holds.
    s.physics().SetLayersCollide(3, 5, false);  // the platform's layer and the mover's layer 5
    s.Ground(0);
    auto* platform = s.StaticBox({0, 0.5f, 0}, {4, 1, 4}, "Platform");
    platform->SetLayer(3);
    // The mover has to be at rest before the disturbance, or the case would not test waking from
    // standstill.
    s.Seconds(1);
    ASSERT_NEAR(s.position().y, 1, 0.02f);
    ASSERT_TRUE(s.mover->isGrounded());
    c.disturb(s, platform);
    s.Seconds(2);
    EXPECT_NEAR(s.position().y, c.expectedY, 0.03f);
    EXPECT_TRUE(s.mover->isGrounded());
  }
  // It walks off again when asked.
  MoverScene s;
  s.Ground(0);
  s.Seconds(1);
  s.mover->SetMoveDirection({1, 0, 0});
  s.Seconds(0.5f);
  EXPECT_GT(s.position().x, 1);
}

}  // namespace
}  // namespace engine::testing
