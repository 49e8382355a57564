/*
 * Checks how a stored pose reaches the transforms that follow it. A publisher moves itself in the
 * physics step and writes its pose to a shared value asset, and updaters copy that pose to their
 * own transform at the moment their mode selects: inside the write, late in the frame or in the
 * physics step. The publisher also samples the follower's position right after each write, which
 * is how the tests tell immediate from deferred application.
 */
#include "foundation/base/pose/position_and_rotation.h"

#include <gtest/gtest.h>

#include "foundation/base/pose/player_position_updater.h"
#include "tests/testing/test_world.h"

namespace Kavel::Base {
namespace {

using engine::Quaternion;
using engine::Space;
using engine::Vector3;
using Mode = PositionAndRotationUpdaterBase::UpdateType;

// Publishes its pose every physics step and notes where a follower stood right after.
class Publisher : public engine::Behaviour {
  ENGINE_TYPE(Publisher, engine::Behaviour)
 public:
  PositionAndRotationValue* value = nullptr;
  engine::Transform* follower = nullptr;
  std::vector<Vector3> seenAfterWrite;
  int writes = 0;
  void PhysicsUpdate() override {
    // Write n leaves x at n and the yaw at 10n degrees. Whole steps of 1 are exact in a float, so
    // tests can compare x with EXPECT_EQ.
    transform().SetPosition(transform().position() + Vector3{1, 0, 0});
    transform().SetRotation(Quaternion::Euler(0, 10.0f * static_cast<float>(++writes), 0));
    value->SetValue(PositionAndRotation(transform(), Space::World));
    // Taken once SetValue has returned, so the sample shows only what listeners did during that
    // call.
    if (follower) seenAfterWrite.push_back(follower->position());
  }
};

struct PoseScene : engine::testing::TestWorld {
  // Initialized before the constructor body runs, so the publisher and each follower share this
  // one asset.
  PositionAndRotationValue* value = world.content().CreateAsset<PositionAndRotationValue>("pose");
  Publisher* publisher;
  PoseScene() {
    publisher = Object("Player")->AddComponent<Publisher>();
    publisher->value = value;
  }
  template <class U>
  U* Follower(Mode mode, const char* name = "Follower") {
    // Inactive while its fields are set, as content loading does before creation.
    auto* o = Object(name);
    o->SetActive(false);
    auto* u = o->AddComponent<U>();
    u->update = mode;
    u->positionAndRotation = value;
    o->SetActive(true);
    return u;
  }
};

TEST(PositionAndRotation, RecordsFromTransforms) {
  engine::testing::TestWorld w;
  auto* parent = w.Object("Parent");
  parent->transform().SetPosition({1, 0, 0});
  parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  auto* child = w.Object("Child", parent);
  child->transform().SetLocalPosition({0, 0, 1});
  child->transform().SetLocalRotation(Quaternion::Euler(0, 45, 0));
  child->transform().SetLocalScale({1, 3, 1});
  PositionAndRotation local(child->transform(), Space::Local);
  EXPECT_EQ(local.position, (Vector3{0, 0, 1}));
  EXPECT_EQ(local.rotation, child->transform().localRotation());
  PositionAndRotation world(child->transform(), Space::World);
  EXPECT_NEAR(world.position.x, 3, 1e-5f);  // one unit along the parent's forward (+x), scaled by 2
  EXPECT_EQ(world.rotation, child->transform().rotation());
  Prs prs(child->transform(), Space::World);
  // Scales multiply per axis: 2 * 3 = 6 on y and 2 * 1 = 2 on x. The parent scales uniformly, so
  // the child's 45 degree turn doesn't disturb the products.
  EXPECT_NEAR(prs.scale.y, 6, 1e-4f);
  EXPECT_NEAR(prs.scale.x, 2, 1e-4f);
  EXPECT_EQ(Prs(child->transform(), Space::Local).scale, (Vector3{1, 3, 1}));
  PositionAndRotation zero;
  // A default pose holds an all-zero quaternion, not the identity. The physics step test below
  // expects this same value on its follower.
  EXPECT_EQ(zero.rotation, (Quaternion{0, 0, 0, 0}));
}

TEST(PositionAndRotationUpdater, EventUpdateMovesInsideTheWritingStep) {
  PoseScene s;
  auto* follower = s.Follower<PositionAndRotationUpdaterBase>(Mode::EventUpdate);
  s.publisher->follower = &follower->transform();
  s.Frames(3);
  // An empty list would let the loop below pass without comparing anything.
  ASSERT_FALSE(s.publisher->seenAfterWrite.empty());
  // Right after each write the follower already stood on the new pose.
  for (size_t i = 0; i < s.publisher->seenAfterWrite.size(); ++i)
    EXPECT_EQ(s.publisher->seenAfterWrite[i].x, static_cast<float>(i + 1));
  EXPECT_EQ(follower->transform().rotation(), s.publisher->transform().rotation());
  // Disabled, it still follows (registration lives from creation to destruction).
  follower->SetEnabled(false);
  s.Frames(2);
  EXPECT_EQ(follower->transform().position(), s.publisher->transform().position());
  EXPECT_EQ(s.value->listenerCount(), 1u);
  // The updater has to leave the asset's listener list when it is destroyed, which is checked a
  // frame later.
  engine::Destroy(&follower->sceneObject());
  s.Frame();
  EXPECT_EQ(s.value->listenerCount(), 0u);
}

TEST(PositionAndRotationUpdater, LateFrameAppliesTheLastPoseOncePerFrame) {
  PoseScene s;
  auto* follower = s.Follower<PositionAndRotationUpdaterBase>(Mode::LateFrame);
  s.publisher->follower = &follower->transform();
  s.Frame();            // starts; no physics step has run yet for updaters
  s.world.Step(0.05f);  // two physics steps in one frame
  // A follower moved inside each write would show x growing by 1 from sample to sample, so equal
  // first and last samples mean it waited.
  EXPECT_EQ(s.publisher->seenAfterWrite.back(),
            s.publisher->seenAfterWrite.front());  // not moved mid-frame
  EXPECT_EQ(follower->transform().position(),
            s.publisher->transform().position());  // moved once, late
}

TEST(PositionAndRotationUpdater, PhysicsStepAppliesTheStoredValueEvenUnwritten) {
  engine::testing::TestWorld w;
  auto* value = w.world.content().CreateAsset<PositionAndRotationValue>("pose");
  auto* o = w.Object("Follower");
  // Starting away from the origin makes the later zero position proof that a value nobody wrote
  // was still applied.
  o->transform().SetPosition({5, 5, 5});
  auto* u = o->AddComponent<PositionAndRotationUpdaterBase>();
  u->update = Mode::PhysicsStep;
  // Set after AddComponent, unlike in PoseScene, so this mode must pick up its fields when the
  // step runs.
  u->positionAndRotation = value;
  w.Frames(3);
  EXPECT_EQ(o->transform().position(), Vector3::Zero());
  EXPECT_EQ(o->transform().rotation(), (Quaternion{0, 0, 0, 0}));  // passed on unchanged
  // No value to follow: said once.
  u->positionAndRotation = nullptr;
  w.Frames(3);
  EXPECT_EQ(w.log.Errors().size(), 1u);
}

TEST(PlayerPositionUpdater, TracksThePositionAndStaysUpright) {
  PoseScene s;
  auto* follower = s.Follower<PlayerPositionUpdater>(Mode::EventUpdate);
  s.Frames(5);
  EXPECT_EQ(follower->transform().position(), s.publisher->transform().position());
  // The publisher must really have turned, or the upright follower below would prove nothing.
  EXPECT_NE(s.publisher->transform().rotation(), Quaternion::Identity());
  EXPECT_EQ(follower->transform().rotation(), Quaternion::Identity());
}

}  // namespace
}  // namespace Kavel::Base
