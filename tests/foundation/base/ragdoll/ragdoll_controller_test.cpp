/*
 * Checks that a ragdoll controller gathers limbs as body and collider pairs, then switches them
 * between simulated and kinematic. Build lays out the whole character first, because the parts are
 * inspected as soon as the controller is added. The same character then goes through ragdoll,
 * animated and ragdoll again, so each phase starts from what the previous one left behind.
 */
#include "foundation/base/ragdoll/ragdoll_controller.h"

#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "tests/testing/test_world.h"

namespace Kavel::Base {
namespace {

using engine::BoxCollider;
using engine::RigidBody;

struct Character {
  engine::SceneObject* root;
  RigidBody* arm;
  RigidBody* leg;
  RigidBody* hidden;
};

// Three colliders (two on limbs with bodies, one on the root without), and an inactive limb.
Character Build(engine::testing::TestWorld& w) {
  Character c;
  c.root = w.Object("Character");
  c.root->transform().SetPosition({0, 5, 0});
  // This collider has no body beside it, so it must not count as a part.
  c.root->AddComponent<BoxCollider>()->SetTrigger(true);
  auto limb = [&](const char* name, float x) {
    auto* o = w.Object(name, c.root);
    o->transform().SetLocalPosition({x, 0, 0});
    auto* b = o->AddComponent<RigidBody>();
    b->SetKinematic(true);
    o->AddComponent<BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
    return b;
  };
  c.arm = limb("Arm", -1);
  c.leg = limb("Leg", 1);
  c.hidden = limb("Tail", 3);
  // Switched off before the controller is added, so collection meets it as an inactive limb.
  c.hidden->sceneObject().SetActive(false);
  return c;
}

TEST(RagdollController, CollectsActiveLimbsAndSwitchesThem) {
  engine::testing::TestWorld w;
  Character c = Build(w);
  auto* ragdoll = c.root->AddComponent<RagdollController>();
  ASSERT_EQ(ragdoll->Parts().size(), 2u);
  // Parts keep the order in which the limbs were built: arm first, then leg.
  EXPECT_EQ(ragdoll->Parts()[0].body.Get(), c.arm);
  EXPECT_EQ(ragdoll->Parts()[1].collider.Get(), c.leg->GetComponent<BoxCollider>());
  EXPECT_FALSE(ragdoll->IsRagdoll());

  ragdoll->SetAsRagdoll();
  EXPECT_TRUE(ragdoll->IsRagdoll());
  EXPECT_FALSE(c.arm->isKinematic());
  EXPECT_TRUE(c.arm->detectCollisions());
  EXPECT_TRUE(c.hidden->isKinematic());  // never collected, never switched
  w.Seconds(0.5f);
  // The arm starts at y = 5. Half a second of free fall under earth-like gravity covers about 1.2
  // units, well past this limit.
  EXPECT_LT(c.arm->transform().position().y, 4.5f);  // the limbs fall

  ragdoll->SetAsAnimated();
  EXPECT_FALSE(ragdoll->IsRagdoll());
  for (RigidBody* b : {c.arm, c.leg}) {
    EXPECT_TRUE(b->isKinematic());
    EXPECT_FALSE(b->detectCollisions());
  }
  // Forces do nothing to kinematic limbs.
  engine::Vector3 before = c.leg->transform().position();
  ragdoll->AddForce({0, 100, 0}, engine::ForceMode::VelocityChange);
  w.Frames(5);
  EXPECT_EQ(c.leg->transform().position(), before);
  ragdoll->SetAsRagdoll();
  ragdoll->AddForce({0, 10, 0}, engine::ForceMode::VelocityChange);
  // Read before another physics step, so gravity has not yet changed it. A result of 10 also shows
  // that neither the speed of the first fall nor the ignored push of 100 was carried over.
  EXPECT_NEAR(c.leg->velocity().y, 10, 1e-4f);
}

TEST(RagdollController, NoLimbsNoEffect) {
  engine::testing::TestWorld w;
  auto* o = w.Object("Statue");
  // A collider without a body gives the controller nothing to collect.
  o->AddComponent<BoxCollider>();
  auto* ragdoll = o->AddComponent<RagdollController>();
  EXPECT_TRUE(ragdoll->Parts().empty());
  ragdoll->SetAsRagdoll();
  ragdoll->AddForce({1, 0, 0}, engine::ForceMode::Impulse);
  // The state still changes when there are no parts to switch.
  EXPECT_TRUE(ragdoll->IsRagdoll());
}

}  // namespace
}  // namespace Kavel::Base
