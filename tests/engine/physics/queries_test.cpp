/*
 * Checks raycasts, overlaps and box sweeps against a fixed row of colliders, and that a hit on a
 * compound body names the right child. Row spaces unit boxes two apart, so their near faces are at
 * x = 1.5, 3.5 and 5.5 with gaps of 1 between them, and the expected distances follow from that.
 * Each object has its own layer, so a mask can pick out a single one. Box queries take half
 * extents, unlike the full sizes used to build the scene.
 */
#include <gtest/gtest.h>

#include <array>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// Three boxes in a row along +x on layers 1, 2, 3, and a trigger on layer 4.
struct Row : PhysicsScene {
  SceneObject* a;
  SceneObject* b;
  SceneObject* c;
  BoxCollider* zone;
  // Layer n answers to mask bit 1u << n, so 1u << 3 selects C alone.
  Row() {
    a = StaticBox({2, 0, 0}, {1, 1, 1}, "A");
    a->SetLayer(1);
    b = StaticBox({4, 0, 0}, {1, 1, 1}, "B");
    b->SetLayer(2);
    c = StaticBox({6, 0, 0}, {1, 1, 1}, "C");
    c->SetLayer(3);
    zone = TriggerBox({8, 0, 0}, {1, 1, 1}, "Zone");
    zone->sceneObject().SetLayer(4);
  }
};

// Keeps the order of the query's result, so the comparisons below check order as well as content.
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
  std::vector<std::string> out;
  for (auto* c : cs) out.push_back(c->sceneObject().name());
  return out;
}

TEST(Queries, RaycastFindsTheNearestOnTheMaskedLayers) {
  Row s;
  PhysicsHit hit;
  ASSERT_TRUE(s.physics().Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.sceneObject(), s.a);
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
  // The mask makes the ray pass A and B, and the direction need not have unit length.
  ASSERT_TRUE(s.physics().Raycast({0, 0, 0}, {2, 0, 0}, hit, 100, 1u << 3));
  EXPECT_EQ(hit.sceneObject(), s.c);
  EXPECT_FALSE(s.physics().Raycast({0, 0, 0}, {1, 0, 0}, hit, 1.4f));  // too short
  EXPECT_FALSE(s.physics().Raycast({0, 0, 0}, {0, 0, 0}, hit));        // no direction
  // Triggers: only when asked (or when the settings say so).
  ASSERT_TRUE(s.physics().Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, 1u << 4, QueryTriggers::Include));
  EXPECT_EQ(&hit.collider->sceneObject(), &s.zone->sceneObject());
  EXPECT_FALSE(s.physics().Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, 1u << 4, QueryTriggers::Ignore));
  // Changes only the default: the call below names no trigger mode and so follows this setting.
  s.physics().SetQueriesHitTriggers(false);
  EXPECT_FALSE(s.physics().Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, 1u << 4));
}

TEST(Queries, OverlapsAndBoxTests) {
  Row s;
  // The sphere spans x = 2.4 to 3.6 and touches A, which ends at 2.5, and B, which starts at 3.5.
  // With radius 0.4 it fits in the gap.
  EXPECT_EQ(Names(s.physics().OverlapSphere({3, 0, 0}, 0.6f)),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Names(s.physics().OverlapSphere({3, 0, 0}, 0.4f)), std::vector<std::string>{});
  EXPECT_EQ(
      Names(s.physics().OverlapBox({5, 0, 0}, {2, 0.1f, 0.1f}, Quaternion::Identity(), 1u << 3)),
      std::vector<std::string>{"C"});
  // Rotated 90° about y, a long thin box across x reaches nothing at x = 3.
  EXPECT_TRUE(s.physics().TestBox({3, 0, 0}, {1.2f, 0.1f, 0.1f}));
  // Turned, the box covers only x = 2.9 to 3.1, inside the gap from 2.5 to 3.5.
  EXPECT_FALSE(s.physics().TestBox({3, 0, 0}, {1.2f, 0.1f, 0.1f}, Quaternion::Euler(0, 90, 0)));
  // Into a buffer: as many as fit.
  std::array<Collider*, 2> buffer{};
  EXPECT_EQ(s.physics().OverlapBoxInto({5, 0, 0}, {4, 1, 1}, buffer, Quaternion::Identity(),
                                       ALL_LAYERS, QueryTriggers::Include),
            2u);
  // The box spans x = 1 to 9 and overlaps all four objects; the count returned is what was
  // written, not what was found.
  EXPECT_EQ(buffer[0]->sceneObject().name(), "A");
  // Freshly made colliders are seen at once, before any step.
  s.StaticBox({0, 5, 0}, {1, 1, 1}, "New");
  EXPECT_EQ(Names(s.physics().OverlapSphere({0, 5, 0}, 0.1f)), std::vector<std::string>{"New"});
}

TEST(Queries, BoxSweepsReportInitialOverlapsAndEveryHit) {
  Row s;
  // Starting inside A: A at distance 0 against the direction, then B and C in order.
  auto all =
      s.physics().SweepBoxAll({2, 0, 0}, {0.25f, 0.25f, 0.25f}, {1, 0, 0}, Quaternion::Identity(),
                              100, ALL_LAYERS, QueryTriggers::Ignore);
  // The trigger also lies on the path but is ignored, which leaves three.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].sceneObject(), s.a);
  EXPECT_EQ(all[0].distance, 0);
  // An initial overlap has no surface that was struck, so the normal is the sweep direction
  // reversed.
  EXPECT_EQ(all[0].normal, (Vector3{-1, 0, 0}));
  EXPECT_EQ(all[1].sceneObject(), s.b);
  // B's centre at 4, less its half size 0.5, the swept box's 0.25 and the start at 2, gives 1.25.
  EXPECT_NEAR(all[1].distance, 4 - 0.5f - 0.25f - 2, 0.02f);
  EXPECT_NEAR(all[1].normal.x, -1, 1e-3f);
  EXPECT_EQ(all[2].sceneObject(), s.c);
  PhysicsHit hit;
  ASSERT_TRUE(s.physics().SweepBox({0, 0, 0}, {0.25f, 0.25f, 0.25f}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.sceneObject(), s.a);
  EXPECT_NEAR(hit.distance, 1.25f, 0.02f);
  // A is first touched after 1.5 - 0.25 = 1.25, beyond the limit of 1.0.
  EXPECT_FALSE(s.physics().SweepBox({0, 0, 0}, {0.25f, 0.25f, 0.25f}, {1, 0, 0}, hit,
                                    Quaternion::Identity(), 1.0f));
  EXPECT_FALSE(s.physics().SweepBox({0, 3, 0}, {0.25f, 0.25f, 0.25f}, {1, 0, 0}, hit));
  std::array<PhysicsHit, 2> buffer;
  // A is nearer but not in the mask, so it takes up no room in the buffer.
  EXPECT_EQ(s.physics().SweepBoxInto({0, 0, 0}, {0.25f, 0.25f, 0.25f}, {1, 0, 0}, buffer,
                                     Quaternion::Identity(), 100, (1u << 2) | (1u << 3)),
            2u);
  EXPECT_EQ(buffer[0].sceneObject(), s.b);
  EXPECT_EQ(buffer[1].sceneObject(), s.c);
  // No direction: only what overlaps where it starts.
  EXPECT_EQ(s.physics().SweepBoxAll({4, 0, 0}, {0.25f, 0.25f, 0.25f}, Vector3::Zero()).size(), 1u);
}

TEST(Queries, HitsOnABodyNameTheColliderThatWasHit) {
  PhysicsScene s;
  auto* root = s.Object("Body");
  auto* body = root->AddComponent<RigidBody>();
  // Kinematic, so gravity does not move the body and its children stay at x = -2 and 2.
  body->SetKinematic(true);
  auto* left = s.Object("Left", root);
  left->transform().SetLocalPosition({-2, 0, 0});
  left->AddComponent<BoxCollider>();
  auto* right = s.Object("Right", root);
  right->transform().SetLocalPosition({2, 0, 0});
  right->AddComponent<SphereCollider>();
  PhysicsHit hit;
  ASSERT_TRUE(s.physics().Raycast({2, 5, 0}, {0, -1, 0}, hit));
  // The hit names the child that carries the collider, while body() gives the RigidBody on the
  // parent.
  EXPECT_EQ(hit.sceneObject(), right);
  EXPECT_EQ(hit.body(), body);
  // From y = 5 down to the top of the default sphere at 0.5.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_EQ(Names(s.physics().OverlapSphere({-2, 0, 0}, 0.1f)), std::vector<std::string>{"Left"});
}

}  // namespace
}  // namespace engine::testing
