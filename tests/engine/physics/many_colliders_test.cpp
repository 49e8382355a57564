// Thousands of colliders on one object: each one joins, finds its body and leaves in constant
// work, whether they stand on their own (static solids, triggers) or make up one body's shape.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// Side by side in a scattered order: 2 m apart, the places i × 7919 mod N (7919 is prime).
float Spot(int i, int n = 20000) {
  return static_cast<float>((static_cast<long long>(i) * 7919) % n) * 2;
}

constexpr int N = 20000;

struct ManyCase {
  const char* name;
  bool spread;    // side by side (Spot), else all at one place
  bool trigger;   // triggers, else solids
  bool body;      // on a kinematic body of the object's, else on their own
  bool bodyLast;  // the body added after the colliders (as a content file may list them)
};

class ManyColliders : public ::testing::TestWithParam<ManyCase> {};

TEST_P(ManyColliders, OnOneObjectCostWorkInProportion) {
  const ManyCase& k = GetParam();
  PhysicsScene s;
  PhysicsWorld& physics = s.physics();
  SceneObject* many = s.Object("Many");
  auto addBody = [&] {
    auto* body = many->AddComponent<RigidBody>();
    body->SetKinematic(true);
  };
  if (k.body && !k.bodyLast) addBody();
  for (int i = 0; i < N; ++i) {
    auto* c = many->AddComponent<BoxCollider>();
    if (k.spread) c->SetCenter({Spot(i), 0, 0});
    if (k.trigger) c->SetTrigger(true);
  }
  if (k.body && k.bodyLast) addBody();
  const uint64_t builds = physics.bodyBuildCount();
  s.Frame();
  EXPECT_EQ(physics.colliderCount(), static_cast<size_t>(N));
  EXPECT_EQ(physics.broadphasePairCount(), 0u);  // nothing else is in the world
  // Each object's first body is looked for once, however many colliders it has.
  EXPECT_LE(physics.bodySearchCount(), static_cast<uint64_t>(N + 2));
  EXPECT_LE(physics.bodyBuildCount() - builds, 1u);

  // They still take part: a ball falling onto the first one lands on it, or meets the triggers.
  RigidBody* ball = s.DynamicSphere({0, 3, 0}, 0.25f);
  size_t met = 0;
  for (int frame = 0; frame < 75; ++frame) {
    s.Frame();
    met = std::max(met, physics.triggerPairCount());
  }
  if (k.trigger) {
    EXPECT_EQ(met, k.spread ? 1u : static_cast<size_t>(N));
    EXPECT_LT(ball->transform().position().y, -1.0f);  // falls through
  } else {
    EXPECT_NEAR(ball->transform().position().y, 0.75f, 0.05f);
  }
  PhysicsHit hit;
  EXPECT_EQ(physics.Raycast({k.spread ? Spot(N - 1) : 0.0f, 10, 0.3f}, {0, -1, 0}, hit),
            !k.trigger || physics.queriesHitTriggers());

  Destroy(many);
  s.Frame();
  EXPECT_EQ(physics.colliderCount(), 1u);  // the ball's
  EXPECT_EQ(physics.bodyCount(), 1u);      // the ball
  EXPECT_TRUE(s.log.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, ManyColliders,
                         ::testing::Values(ManyCase{"StaticAtOnePlace", false, false, false, false},
                                           ManyCase{"StaticSideBySide", true, false, false, false},
                                           ManyCase{"TriggersSideBySide", true, true, false, false},
                                           ManyCase{"OneBodyAtOnePlace", false, false, true, false},
                                           ManyCase{"OneBodyListedLast", false, false, true, true},
                                           ManyCase{"OneBodySideBySide", true, false, true, false}),
                         [](const ::testing::TestParamInfo<ManyCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace engine::testing
