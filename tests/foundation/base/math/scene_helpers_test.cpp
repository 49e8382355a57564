/*
 * Builds small object trees in a test world and checks the helpers for finding components, setting
 * layers, copying poses and running box queries. Probe components mark the objects a search should
 * or should not reach, so where they are placed decides each expected result. The physics test
 * keeps one collider on a child of a scaled body and runs its box queries against it. Later steps
 * in a test depend on the poses and components set up earlier.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "foundation/base/math/layers.h"
#include "foundation/base/math/physics_helper.h"
#include "foundation/base/math/scene_extensions.h"
#include "tests/testing/test_world.h"

namespace Kavel::Base {
namespace {

using engine::Vector3;
using engine::testing::Probe;
using engine::testing::TestWorld;

TEST(SceneExtensions, LookUpsLayersAndPoses) {
  TestWorld w;
  auto* root = w.Object("Root");
  auto* a = w.Object("A", root);
  auto* b = w.Object("B", root);
  auto* deep = w.Object("Deep", a);
  // A gets no probe, so searches by name, among direct children and through the whole subtree each
  // have a different right answer.
  auto* probeB = b->AddComponent<Probe>();
  auto* probeDeep = deep->AddComponent<Probe>();
  engine::Transform& t = root->transform();
  EXPECT_EQ(TransformExtensions::Find<Probe>(t, "B"), probeB);
  EXPECT_EQ(TransformExtensions::Find<Probe>(t, "A"), nullptr);     // A itself has none
  EXPECT_EQ(TransformExtensions::Find<Probe>(t, "Deep"), nullptr);  // not a direct child
  // A is passed over without descending to Deep, so the first match is on B.
  EXPECT_EQ(ComponentExtensions::GetComponentInDirectChildren<Probe>(t), probeB);
  EXPECT_EQ(ComponentExtensions::GetComponentsInDirectChildren<Probe>(t),
            std::vector<Probe*>{probeB});
  Probe* found = nullptr;
  EXPECT_TRUE(ComponentExtensions::TryGetComponentInChildren(t, found));
  EXPECT_EQ(found, probeDeep);  // hierarchy order: A's subtree before B
  // The search begins at the object itself, so Deep's own probe is found.
  EXPECT_TRUE(ComponentExtensions::TryGetComponentInParent(deep->transform(), found));
  EXPECT_EQ(found, probeDeep);
  EXPECT_FALSE(ComponentExtensions::TryGetComponentInParent(a->transform(), found));
  // A failed search clears the output; otherwise the probe from the previous search would still be
  // in it.
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(ComponentExtensions::HasComponent<Probe>(*probeB));
  EXPECT_EQ(SceneObjectExtensions::AddOrGetComponent<Probe>(*b), probeB);
  // Has to come after the searches above, which rely on A having no probe.
  EXPECT_NE(SceneObjectExtensions::AddOrGetComponent<Probe>(*a), nullptr);

  TransformExtensions::SetLayerRecursive(t, Layers::Brick);
  EXPECT_EQ(deep->layer(), 10);
  EXPECT_TRUE(ComponentExtensions::CompareLayer(*probeDeep, Layers::Brick));

  root->transform().SetPosition({1, 2, 3});
  b->transform().SetLocalPosition({5, 0, 0});
  TransformExtensions::SetLocalPositionAndRotation(deep->transform(), b->transform());
  // Deep's parent stands at (1, 2, 3), so Deep is now at (7, 4, 6) in the world. The world version
  // of the call below brings it to (6, 2, 3) instead.
  EXPECT_EQ(deep->transform().localPosition(), (Vector3{6, 2, 3}));  // b's world position, as local
  TransformExtensions::SetPositionAndRotation(deep->transform(), b->transform());
  EXPECT_EQ(deep->transform().position(), (Vector3{6, 2, 3}));
  // Scaling the root would also stretch the world positions of its children, so this follows the
  // pose checks.
  TransformExtensions::SetLocalScaleX(t, 3);
  EXPECT_EQ(t.localScale(), (Vector3{3, 1, 1}));
}

TEST(SceneExtensions, SortingLayersReachActiveRenderersOnly) {
  engine::testing::TestWorld w;
  auto* root = w.Object("root");
  auto* shown = w.Object("shown", root)->AddComponent<engine::SpriteRenderer>();
  auto* hiddenObject = w.Object("hidden", root);
  auto* hidden = hiddenObject->AddComponent<engine::SpriteRenderer>();
  // Must precede the layer call: a renderer that is inactive at that moment keeps its old layer.
  hiddenObject->SetActive(false);
  TransformExtensions::SetSortingLayerRecursive(root->transform(), "Front");
  EXPECT_EQ(shown->sortingLayerName, "Front");
  EXPECT_EQ(hidden->sortingLayerName, "Default");
  // The drawing order of layers: listed names in order, unknown names after them.
  auto& render = engine::RenderSystem::Of(w.world);
  render.sortingLayers = {"Back", "Default", "Front"};
  EXPECT_LT(render.SortingLayerIndex("Back"), render.SortingLayerIndex("Front"));
  // An unlisted name sorts behind the last listed layer.
  EXPECT_GT(render.SortingLayerIndex("Nowhere"), render.SortingLayerIndex("Front"));
}

TEST(PhysicsExtensions, WorldBoxBodyLookUpDragAndBoxQueries) {
  TestWorld w;
  auto* crate = w.Object("Crate");
  crate->transform().SetPosition({4, 0, 0});
  crate->transform().SetLocalScale({2, 1, 1});
  auto* body = crate->AddComponent<engine::RigidBody>();
  body->SetKinematic(true);
  auto* probe = crate->AddComponent<Probe>();
  auto* lid = w.Object("Lid", crate);
  auto* box = lid->AddComponent<engine::BoxCollider>();
  box->SetCenter({0, 1, 0});
  box->SetSize({1, 0.5f, 1});

  Box world = BoxColliderExtensions::GetWorldBox(*box);
  // The crate's scale of 2 on x doubles the half width from 0.5 to 1; the centre is the crate's
  // position plus the collider's offset (0, 1, 0).
  EXPECT_EQ(world.center, (Vector3{4, 1, 0}));
  EXPECT_EQ(world.halfExtents, (Vector3{1, 0.25f, 0.5f}));
  Probe* onBody = nullptr;
  // The collider is on Lid but the body and the probe are on its parent Crate, so the search has
  // to go through the body.
  EXPECT_TRUE(ColliderExtension::TryGetComponentOnBody(*box, onBody));
  EXPECT_EQ(onBody, probe);
  auto* loose = w.Object("Loose")->AddComponent<engine::SphereCollider>();
  // This sphere has no body, so there is nowhere to search.
  EXPECT_FALSE(ColliderExtension::TryGetComponentOnBody(*loose, onBody));

  // Box queries go through the engine with the box's pose; a collider through its world box.
  Box probeBox({0, 1, 0}, {0.2f, 0.2f, 0.2f});
  PhysicsHelper::Hit hit;
  ASSERT_TRUE(PhysicsHelper::BoxCast(probeBox, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, box);
  // The lid's near face is at x = 3 and the box's leading face starts at 0.2, which leaves 2.8 to
  // travel.
  EXPECT_NEAR(hit.distance, 4 - 1 - 0.2f, 0.02f);
  // A distance of 10 would reach the lid; the miss comes from the mask, which admits only layer 5.
  EXPECT_FALSE(PhysicsHelper::BoxCast(probeBox, {1, 0, 0}, hit, 10, {.layers = 1u << 5}));
  EXPECT_EQ(PhysicsHelper::BoxCastAll(probeBox, {1, 0, 0}).size(), 1u);
  std::array<PhysicsHelper::Hit, 4> hits;
  // Results go into the caller's array, and the return value tells how many entries were filled.
  EXPECT_EQ(PhysicsHelper::BoxCastNonAlloc(probeBox, {1, 0, 0}, hits), 1u);
  // The collider's own world box is what gets tested, so the collider finds itself.
  EXPECT_TRUE(PhysicsHelper::CheckBox(*box));
  EXPECT_FALSE(PhysicsHelper::CheckBox(probeBox));
  // This box spans x from 3.4 to 3.6, inside the lid's 3 to 5.
  EXPECT_EQ(PhysicsHelper::OverlapBox(Box({3.5f, 1, 0}, {0.1f, 0.1f, 0.1f})),
            std::vector<engine::Collider*>{box});
  std::array<engine::Collider*, 1> one{};
  EXPECT_EQ(PhysicsHelper::OverlapBoxNonAlloc(*box, one), 1u);
  EXPECT_TRUE(PhysicsHelper::BoxCast(*box, {-1, 0, 0}, hit));  // starts inside itself

  auto* ball = w.Object("Ball");
  auto* rb = ball->AddComponent<engine::RigidBody>();
  rb->SetVelocity({10, -5, 0});
  RigidBodyExtensions::ApplyDrag(*rb, 5);
  // The factor is 1 - 5 * 0.02 = 0.9, so 10 becomes 9; the fall on y is damped in the same way.
  EXPECT_NEAR(rb->velocity().x, 10 * (1 - 5 * 0.02f), 1e-5f);
  EXPECT_NEAR(rb->velocity().y, -5 * (1 - 5 * 0.02f), 1e-5f);
}

}  // namespace
}  // namespace Kavel::Base
