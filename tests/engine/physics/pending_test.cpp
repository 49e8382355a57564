// Bodies and colliders edited while their changes wait for the next step, then leaving before it.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

using Edit = std::function<void(RigidBody&)>;

struct Named {
  const char* name;
  Edit edit;
};

// A built body of one box that has just been given a second collider: it waits to be built again
// with both before the next step.
struct WaitingBody : PhysicsScene {
  RigidBody* body;
  SceneObject* parent;
  WaitingBody() {
    Ground(0);
    parent = Object("Parent");
    body = DynamicBox({0, 2, 0});
    body->sceneObject().SetParent(parent);
    world.Step(0.02f);
    body->sceneObject().AddComponent<SphereCollider>()->SetCenter({0, 0.5f, 0});
  }
};

// Rebuilds that reach the body at once while it waits to join again.
const Named REBUILDS[] = {
    {"mass", [](RigidBody& b) { b.SetMass(3); }},
    {"kinematic", [](RigidBody& b) { b.SetKinematic(true); }},
    {"collider resized",
     [](RigidBody& b) {
       b.GetComponent<BoxCollider>()->SetSize({2, 1});
     }},
    {"collider disabled", [](RigidBody& b) { b.GetComponent<BoxCollider>()->SetEnabled(false); }},
};

const Named LEAVES[] = {
    {"object deactivated", [](RigidBody& b) { b.sceneObject().SetActive(false); }},
    {"object destroyed", [](RigidBody& b) { Destroy(&b.sceneObject()); }},
    {"body destroyed", [](RigidBody& b) { Destroy(&b); }},
    {"parent destroyed", [](RigidBody& b) { Destroy(b.sceneObject().parent()); }},
};

// Every rebuild with every way of leaving, one test each.
class RebuiltThenLeaving : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {};

TEST_P(RebuiltThenLeaving, LeavesTheJoinQueueWithItsRecord) {
  const auto [rebuild, leave] = GetParam();
  WaitingBody s;
  REBUILDS[rebuild].edit(*s.body);
  LEAVES[leave].edit(*s.body);
  // A frame too short for a physics step: destruction ends it before the body could join.
  s.world.Step(0.01f);
  s.world.Step(0.02f);
  s.world.Step(0.02f);
  EXPECT_EQ(s.physics().bodyCount(), 0u);
  EXPECT_TRUE(s.log.Errors().empty());
}

std::string VariantName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
  std::string name = std::string(REBUILDS[std::get<0>(info.param)].name) + " then " +
                     LEAVES[std::get<1>(info.param)].name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(PendingChanges, RebuiltThenLeaving,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(REBUILDS)),
                                            ::testing::Range<size_t>(0, std::size(LEAVES))),
                         VariantName);

TEST(PendingChanges, ABodyRebuiltWhileWaitingToJoinJoinsWithAllItsColliders) {
  for (const Named& rebuild : REBUILDS) {
    SCOPED_TRACE(rebuild.name);
    WaitingBody s;
    rebuild.edit(*s.body);
    s.world.Step(0.02f);
    // Its shape has the sphere too: a ray from above meets the sphere's top.
    PhysicsHit hit;
    ASSERT_TRUE(s.physics().Raycast(s.body->position() + Vector3{0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, s.body->position().y + 1.0f, 0.05f);
  }
}

// The colliders a body leaves behind wait to be rebuilt where they belong: edited or not, they
// may leave before that happens.
TEST(PendingChanges, CollidersABodyLeftBehindMayLeaveBeforeTheyAreRebuilt) {
  using ColliderEdit = std::function<void(BoxCollider&)>;
  const std::pair<const char*, ColliderEdit> edits[] = {
      {"untouched", [](BoxCollider&) {}},
      {"resized",
       [](BoxCollider& c) {
         c.SetSize({2, 1, 1});
       }},
      {"made a trigger", [](BoxCollider& c) { c.SetTrigger(true); }},
  };
  const std::pair<const char*, ColliderEdit> leaves[] = {
      {"disabled", [](BoxCollider& c) { c.SetEnabled(false); }},
      {"object deactivated", [](BoxCollider& c) { c.sceneObject().SetActive(false); }},
      {"destroyed", [](BoxCollider& c) { Destroy(&c); }},
      {"object destroyed", [](BoxCollider& c) { Destroy(&c.sceneObject()); }},
  };
  for (const auto& [editName, edit] : edits)
    for (const auto& [leaveName, leave] : leaves) {
      SCOPED_TRACE(std::string(editName) + ", then " + leaveName);
      WaitingBody s;
      auto* part = s.Object("Part", &s.body->sceneObject());
      part->transform().SetLocalPosition({0, -0.75f, 0});
      auto* collider = part->AddComponent<BoxCollider>();
      auto* other = s.DynamicBox({0, 5, 0}, {1, 1, 1}, "Other");
      s.world.Step(0.02f);
      // Both bodies leave together; the part's collider stays, waiting to stand on its own.
      Destroy(s.body);
      Destroy(other);
      s.world.FlushDestroyed();
      edit(*collider);
      leave(*collider);
      s.world.FlushDestroyed();
      s.world.Step(0.02f);
      s.world.Step(0.02f);
      EXPECT_EQ(s.physics().bodyCount(), 0u);
      // The ground and the colliders on the bodies' own objects, static now, are left.
      EXPECT_EQ(s.physics().colliderCount(), 4u);
      EXPECT_TRUE(s.log.Errors().empty());
    }
}

}  // namespace
}  // namespace engine::testing
