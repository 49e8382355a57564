// Pools: reuse order, the bound of _maxSize + 1 idle objects, reset on release, double returns.
#include <gtest/gtest.h>

#include "kit/helpers/arcade_idle_helper.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::Pickables {
namespace {

using testing::KitWorld;

// Idle objects come back first in, first out: a is released before b, so the next take must give
// a. A pool that reused the latest return would give b and fail here.
TEST(PoolTest, NewObjectsGetTheirPoolAndTheLongestIdleIsReusedFirst) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  Pickable* a = ore->TakeFromPool();
  Pickable* b = ore->TakeFromPool();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Pool(), ore);
  EXPECT_EQ(b->Pool(), ore);
  EXPECT_TRUE(a->sceneObject().activeInHierarchy());

  // The object is moved before it goes idle, so the last check can tell whether release or reuse
  // resets the position. Neither does, so a caller has to place what it takes.
  a->transform().SetPosition({4, 0, 0});
  a->ReleasePool();
  b->ReleasePool();
  EXPECT_FALSE(a->sceneObject().activeSelf());
  EXPECT_EQ(ore->IdleCount(), 2u);
  Pickable* again = ore->TakeFromPool();
  EXPECT_EQ(again, a);
  EXPECT_TRUE(again->sceneObject().activeSelf());
  EXPECT_EQ(again->transform().position(), (engine::Vector3{4, 0, 0}));  // wherever it was left
}

TEST(PoolTest, KeepsAtMostMaxSizePlusOneIdleAndDestroysTheRest) {
  struct Case {
    int maxSize;
    int returned;
    size_t idle;
  };
  // A size of 0 still keeps one idle object. With size 2 and five returns, three stay idle and the
  // other two are destroyed.
  for (Case c : {Case{0, 1, 1}, Case{0, 3, 1}, Case{2, 5, 3}}) {
    KitWorld w;
    PickablePoolerSO* ore = w.MakeType("Ore", true, 1, c.maxSize);
    // All objects are taken before the first is returned, otherwise the pool would hand the same
    // one out again. Ref tests false once its object is destroyed, so survivors can be counted
    // without touching dead pointers.
    std::vector<engine::Ref<Pickable>> out;
    for (int i = 0; i < c.returned; ++i) out.push_back(ore->TakeFromPool());
    for (auto& p : out) p->ReleasePool();
    w.Frame();  // destruction happens at the frame's end
    EXPECT_EQ(ore->IdleCount(), c.idle) << "maxSize " << c.maxSize;
    size_t alive = 0;
    for (auto& p : out) alive += p ? 1 : 0;
    EXPECT_EQ(alive, c.idle) << "the returns beyond the bound are destroyed";
  }
}

TEST(PoolTest, AReusedPickableComesBackAtItsCreationScaleWithNoTweenRunning) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore", true, 1, 10, 0.5f);
  Pickable* p = ore->TakeFromPool();
  EXPECT_EQ(p->DefaultScale(), (engine::Vector3{0.5f, 0.5f, 0.5f}));
  // The whole shrink takes about 0.2 s, so the release below comes halfway through, with the scale
  // neither at its start nor at zero.
  Helpers::ArcadeIdleHelper::DisappearSlowlyToPool(*p);
  w.Seconds(0.1f);  // half shrunk
  // This five-second move would still be running when the object is taken again, and would drag
  // its new user towards {9, 9, 9}.
  engine::tween::Move(p->transform(), {9, 9, 9}, 5);
  p->ReleasePool();
  Pickable* again = ore->TakeFromPool();
  ASSERT_EQ(again, p);
  // Half a second outlasts the rest of the shrink, so a tween that survived the release would show
  // in the scale or the position.
  w.Seconds(0.5f);
  EXPECT_EQ(again->transform().localScale(), (engine::Vector3{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(again->transform().position(), (engine::Vector3{0, 0, 0}))
      << "the old move was stopped";
}

TEST(PoolTest, ShrinkingIntoThePoolReleasesOnceTheShrinkEnds) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  Pickable* p = ore->TakeFromPool();
  Helpers::ArcadeIdleHelper::DisappearSlowlyToPool(*p);
  // The first check is at 0.15 s, before the shrink ends, and the second at 0.25 s, after it.
  // Scale 1 at the end shows that the pool restored it.
  w.Seconds(0.15f);
  EXPECT_EQ(ore->IdleCount(), 0u);
  w.Seconds(0.1f);
  EXPECT_EQ(ore->IdleCount(), 1u);
  EXPECT_EQ(p->transform().localScale(), (engine::Vector3{1, 1, 1}));
}

TEST(PoolTest, AnObjectAlreadyIdleIsRefusedSoItIsNeverHandedOutTwice) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  Pickable* p = ore->TakeFromPool();
  p->ReleasePool();
  // The second return must only log an error. If it queued p again, the two takes below would both
  // give p to different owners.
  p->ReleasePool();
  EXPECT_EQ(ore->IdleCount(), 1u);
  ASSERT_EQ(w.log.Errors().size(), 1u);
  EXPECT_NE(w.log.Errors()[0].find("already idle"), std::string::npos) << w.log.Errors()[0];
  Pickable* first = ore->TakeFromPool();
  Pickable* second = ore->TakeFromPool();
  EXPECT_EQ(first, p);
  EXPECT_NE(second, p);
}

TEST(PoolTest, APickableWithoutAPoolIsReportedOnRelease) {
  KitWorld w;
  engine::SceneObject* o = w.Object("Placed by hand");
  // Added straight to a scene object, the component has no pool to go back to. The release names
  // the object in the log and leaves it active.
  auto* p = o->AddComponent<Pickable>();
  p->ReleasePool();
  ASSERT_EQ(w.log.Errors().size(), 1u);
  EXPECT_NE(w.log.Errors()[0].find("Placed by hand"), std::string::npos);
  EXPECT_TRUE(o->activeSelf());
}

TEST(PoolTest, IdleObjectsDestroyedWithTheirParentAreSkipped) {
  KitWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore");
  engine::SceneObject* pile = w.Object("Pile");
  Pickable* p = ore->TakeFromPool();
  // p goes idle while it is a child of the pile, so the pool still lists it when the pile is
  // destroyed. The next take has to step past that dead entry.
  p->sceneObject().SetParent(pile);
  p->ReleasePool();
  engine::Destroy(pile);
  // Destruction takes effect at the end of the frame, so without this frame the take would still
  // find p alive.
  w.Frame();
  Pickable* fresh = ore->TakeFromPool();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->sceneObject().activeInHierarchy());
}

TEST(PoolTest, PoolsLoadFromContentUnderTheirNamespacedNames) {
  // A plain TestWorld is used with the test content folder as its root, so the kit types are
  // registered by hand before the asset is loaded.
  engine::WorldSettings s = KitWorld::DefaultSettings();
  s.contentRoot = KIT_TEST_CONTENT_DIR;
  engine::testing::TestWorld w(s);
  RegisterKitTypes();
  auto* ore = w.world.content().LoadAsset<PickablePoolerSO>("pools/ore.asset.json");
  ASSERT_NE(ore->PeekData(), nullptr);
  // The values 4, false and 3 come from the asset file and have to change together with it.
  EXPECT_EQ(ore->PeekData()->SellValue, 4);
  EXPECT_FALSE(ore->PeekData()->IsVisible);
  EXPECT_EQ(ore->maxSize(), 3);
  Pickable* p = ore->TakeFromPool();
  EXPECT_EQ(p->GetSellValue(), 4);
  EXPECT_EQ(p->Pool(), ore);
}

}  // namespace
}  // namespace Stackyard::Pickables
