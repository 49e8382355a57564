// Bricks: collectability timing, type equality, the launch of a freed brick and the vanishing
// of destroyOnChop bricks.
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "foundation/base/math/layers.h"
#include "tests/game/structures_fixture.h"

namespace {

using engine::Vector3;
using Kavel::Base::Layers;
using structures_test::BrickWorld;

// Follows single bricks from being held by a structure to being freed, collected or destroyed, and
// checks how two bricks are compared. Each test builds its own BrickWorld and makes bricks from
// its shared meshes and materials. Calls that tie a brick to a structure or chop it free change
// its layer and body at once, whereas collectability and destruction are checked after frames have
// passed.
TEST(BrickTest, FreedBrickIsCollectableOnlyStrictlyAfterOneSecond) {
  BrickWorld b(0.25f);  // exact binary frame times, so freedTime + 1 is hit exactly
  auto* ground = b.w.Object("Ground");
  ground->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
  ground->transform().SetPosition({0, -0.5f, 0});
  Brick* brick = b.MakeBrick(b.level, {0, 0.25f, 0}, b.longMesh, b.red);
  brick->SetInStructure(nullptr);
  b.w.Frame();
  brick->SetChoppedFree({0, 0, 0});
  const float freed = brick->FreedTime();
  EXPECT_FALSE(brick->CanBePickedUp());
  // Four frames of 0.25 s add up to exactly 1 s, which the exact comparison below confirms. At
  // that instant the brick is still refused; the fifth frame, at 1.25 s, makes it collectable.
  b.w.Frames(4);
  ASSERT_EQ(b.w.time(), freed + 1.0f);
  EXPECT_FALSE(brick->CanBePickedUp());
  b.w.Frame();
  EXPECT_TRUE(brick->CanBePickedUp());

  // Enough time has passed by now, so the disabled collider alone causes the refusal.
  brick->Collider()->SetEnabled(false);
  EXPECT_FALSE(brick->CanBePickedUp());
}

TEST(BrickTest, BrickOfAStructureIsNeverCollectable) {
  BrickWorld b;
  Brick* brick = b.MakeBrick(b.level, {0, 0, 0}, b.longMesh, b.red);
  auto* owner = b.w.Object("Owner")->AddComponent<Structure>();
  brick->SetInStructure(owner);
  // Waits well past the one-second delay, so that the refusal must come from the owner and not
  // from the time.
  b.w.Seconds(2);
  EXPECT_FALSE(brick->CanBePickedUp());
  EXPECT_TRUE(brick->Body()->isKinematic());
  EXPECT_EQ(brick->sceneObject().layer(), Layers::Structure);
  // The layer has to reach the child object too, not just the brick's root.
  EXPECT_EQ(brick->sceneObject().child(0)->layer(), Layers::Structure);
}

TEST(BrickTest, TypeIsSameMeshAndColoursCloserThanOneHundredThousandth) {
  BrickWorld b;
  struct Case {
    engine::Mesh* mesh;
    engine::Color color;
    bool similar;
  } cases[] = {
      {b.longMesh, {0.9f, 0.25f, 0.2f, 1}, true},
      {b.longMesh, {0.9f + 4e-6f, 0.25f, 0.2f, 1}, true},
      {b.longMesh, {0.9f, 0.25f, 0.2f + 2e-5f, 1}, false},
      {b.longMesh, {0.9f, 0.25f, 0.2f, 0.5f}, false},
      {b.cubeMesh, {0.9f, 0.25f, 0.2f, 1}, false},
  };
  Brick* reference = b.MakeBrick(nullptr, {}, b.longMesh, b.red);
  BrickComparer comparer;
  for (const auto& c : cases) {
    // Each brick gets a new material, so a match must come from the colour values and not from
    // sharing one material. A shift of 4e-6 is below the limit of 1e-5 and matches; 2e-5 is above
    // it and does not. Alpha counts as well.
    Brick* other = b.MakeBrick(nullptr, {}, c.mesh, b.NewMaterial(c.color));
    EXPECT_EQ(reference->CompareBrick(*other), c.similar);
    EXPECT_EQ(comparer.Equals(reference, other), c.similar);
    if (c.similar) {
      // Equal keys must have equal hashes for hashed containers to find them. Unequal bricks may
      // share a hash, so nothing is checked for them.
      EXPECT_EQ(comparer.GetHashCode(reference), comparer.GetHashCode(other));
    }
  }
  EXPECT_FALSE(comparer.Equals(reference, nullptr));
  EXPECT_FALSE(comparer.Equals(nullptr, reference));
  // Two nulls do not count as equal either, so a null never matches.
  EXPECT_FALSE(comparer.Equals(nullptr, nullptr));
}

TEST(BrickTest, CopyKeepsItsCapturedColourAfterItsMaterialIsReplaced) {
  BrickWorld b;
  Brick* original = b.MakeBrick(nullptr, {}, b.longMesh, b.red);
  Brick* copy = engine::Instantiate(*original);
  copy->SetMaterial(b.ghost);
  EXPECT_EQ(copy->MeshRenderer()->activeMaterial(), b.ghost);
  // The renderer shows the ghost material while Color() still gives the red, so the copy keeps its
  // type for comparison.
  EXPECT_EQ(copy->Color(), b.red->color);
  EXPECT_TRUE(copy->CompareBrick(*original));
  // Extents are half sizes: the long brick measures 1 by 0.5 by 0.5.
  EXPECT_EQ(copy->GetInventoryBounds().extents, Vector3(0.5f, 0.25f, 0.25f));
}

TEST(BrickTest, FreedBrickLeavesStraightUpWithASpinWhereverItSat) {
  BrickWorld b;
  const Vector3 structure{2, 0, -1};
  // Beside the structure, diagonal to it, and exactly above its position.
  for (Vector3 at : {Vector3{3, 0.25f, -1}, Vector3{0, 1, 1}, Vector3{2, 3, -1}}) {
    Brick* brick = b.MakeBrick(b.level, at, b.cubeMesh, b.red);
    brick->SetInStructure(nullptr);
    brick->SetChoppedFree(structure);
    EXPECT_FALSE(brick->Body()->isKinematic());
    EXPECT_EQ(brick->sceneObject().layer(), Layers::Brick);
    EXPECT_EQ(brick->sceneObject().child(0)->layer(), Layers::Brick);
    // No frame has run since the chop, so gravity has not yet changed the launch speed of 10.
    Vector3 v = brick->Body()->velocity();
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 10, 1e-4f);
    EXPECT_NEAR(v.z, 0, 1e-4f);
    // Only the size of the spin is checked, as a range from 10 to 50; its axis is left open.
    float spin = brick->Body()->angularVelocity().Magnitude();
    EXPECT_GE(spin, 10 - 1e-3f);
    EXPECT_LE(spin, 50 + 1e-3f);
  }
}

TEST(BrickTest, DestroyOnChopBrickLeavesItsParticlesPlayingUnderTheLevel) {
  BrickWorld b;
  auto* structure = b.w.Object("Tower", b.level);
  Brick* brick = b.MakeBrick(structure, {0, 1, 0}, b.cubeMesh, b.blue);
  brick->destroyOnChop = true;
  auto* puff = b.w.Object("Puff", &brick->sceneObject());
  auto* particles = puff->AddComponent<engine::ParticleSystem>();
  // Activating the object must not start the effect by itself, so isPlaying() below shows that the
  // chop started it.
  particles->playOnEnable = false;
  auto* marker = puff->AddComponent<BrickDestroyParticle>();
  puff->SetActive(false);
  // The reference turns false once the brick is destroyed, which a plain pointer could not show.
  engine::Ref<Brick> ref = brick;

  brick->SetChoppedFree({0, 0, 0});
  b.w.Frame();
  EXPECT_FALSE(ref);
  // Stops the test if the effect was destroyed along with its brick, because the lines below use
  // puff through a plain pointer.
  ASSERT_TRUE(engine::Ref<BrickDestroyParticle>(marker));
  EXPECT_EQ(puff->parent(), b.level);
  EXPECT_TRUE(puff->activeSelf());
  EXPECT_TRUE(particles->isPlaying());

  // Without an effect the brick just vanishes.
  Brick* plain = b.MakeBrick(structure, {0, 1, 0}, b.cubeMesh, b.blue);
  plain->destroyOnChop = true;
  engine::Ref<Brick> plainRef = plain;
  plain->SetChoppedFree({0, 0, 0});
  b.w.Frame();
  EXPECT_FALSE(plainRef);
  EXPECT_TRUE(b.w.log.Errors().empty());
}

}  // namespace
