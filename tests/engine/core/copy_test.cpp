// Copies (Instantiate): authored fields copied, references into the copy remapped, runtime
// fields fresh, hooks run on the copy.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/engine/core/test_types.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::Holder;
using testing::TestWorld;

// Builds small object trees in a fresh world, copies them with Instantiate and compares the copy
// with its original. References that point inside the copied tree must lead to the copy's
// counterparts, while those that point outside keep their target. The tests also follow when
// OnCreate runs on a copy and how long a Ref stays readable after Destroy.
TEST(CopyTest, CopiesAuthoredFieldsAndRemapsReferencesInsideTheCopy) {
  TestWorld w;
  auto* outside = w.Object("outside");
  auto* root = w.Object("root");
  auto* child = w.Object("child", root);
  auto* h = root->AddComponent<Holder>();
  auto* hc = child->AddComponent<Holder>();
  h->count = 3;
  h->mode = testing::Mode::Busy;
  h->target = child;              // inside: remapped
  h->other = hc;                  // inside component: remapped
  h->targets = {child, outside};  // mixed
  h->pair.link = child;
  // The call's target lies inside the tree as well, so it has to be remapped like a field; the
  // Invoke at the end of the test proves it.
  h->onFire.AddCall({Ref<Object>(hc), "Bump", {}});
  hc->target = outside;  // outside: kept
  h->bumps = 99;         // runtime, not copied

  auto* copy = Instantiate(*root, Vector3{5, 0, 0}, Quaternion::Identity());
  auto* ch = copy->GetComponent<Holder>();
  SceneObject* copyChild = copy->Find("child");
  ASSERT_NE(copyChild, nullptr);
  auto* chc = copyChild->GetComponent<Holder>();
  EXPECT_EQ(ch->count, 3);
  EXPECT_EQ(ch->mode, testing::Mode::Busy);
  EXPECT_EQ(ch->target.Get(), copyChild);
  EXPECT_EQ(ch->other.Get(), chc);
  // Each list element is decided separately: the first moves to the copy's child, the second still
  // points outside.
  EXPECT_EQ(ch->targets[0].Get(), copyChild);
  EXPECT_EQ(ch->targets[1].Get(), outside);
  EXPECT_EQ(ch->pair.link.Get(), copyChild);
  EXPECT_EQ(chc->target.Get(), outside);
  EXPECT_EQ(ch->bumps, 0);
  // A count of 3 gives a runtime of 30, so the copied count was in place before OnCreate read it.
  EXPECT_EQ(ch->runtime, 30);  // OnCreate ran before Instantiate returned
  EXPECT_TRUE(ch->IsLive());
  EXPECT_EQ(copy->transform().position(), (Vector3{5, 0, 0}));

  ch->onFire.Invoke();  // the authored call goes to the copy's child, not the original's
  EXPECT_EQ(chc->bumps, 1);
  EXPECT_EQ(hc->bumps, 0);
}

TEST(CopyTest, InactiveObjectsInACopyWakeOnFirstActivation) {
  TestWorld w;
  auto* root = w.Object("root");
  auto* sleeper = w.Object("sleeper", root);
  // Switched off before the Holder is added, so the component being copied has not been woken
  // either.
  sleeper->SetActive(false);
  sleeper->AddComponent<Holder>()->count = 2;
  auto* copy = Instantiate(*root);
  auto* h = copy->Find("sleeper")->GetComponent<Holder>();
  EXPECT_FALSE(h->IsCreated());
  EXPECT_EQ(h->runtime, 0);
  copy->Find("sleeper")->SetActive(true);
  EXPECT_TRUE(h->IsCreated());
  EXPECT_EQ(h->runtime, 20);
}

TEST(CopyTest, InstantiatingAComponentReturnsTheCopysMatchingComponent) {
  TestWorld w;
  auto* root = w.Object("root");
  auto* child = w.Object("child", root);
  child->AddComponent<Holder>();
  auto* second = child->AddComponent<Holder>();
  second->count = 7;
  auto* parent = w.Object("parent");
  parent->transform().SetPosition({0, 10, 0});
  // The source is the second of two Holders on the child. The count of 7 shows that the match is
  // by position among the components, not just the first of that type.
  Holder* copy = Instantiate(*child->GetComponents<Holder>()[1], parent);
  EXPECT_EQ(copy->count, 7);
  EXPECT_EQ(copy->sceneObject().parent(), parent);
  EXPECT_NE(copy, second);
}

TEST(CopyTest, RefReadsNoneOnlyAfterTheFrameOfDestruction) {
  TestWorld w;
  auto* o = w.Object("o");
  auto* h = o->AddComponent<Holder>();
  Ref<Holder> ref = h;
  Ref<SceneObject> objRef = o;
  Destroy(h);  // the component only
  // Destroy takes effect with the frame, so the handle still reads the component until then.
  EXPECT_EQ(ref.Get(), h);
  w.Frame();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(objRef);
  EXPECT_EQ(o->GetComponent<Holder>(), nullptr);
  // Another object made later never revives an old handle.
  auto* again = o->AddComponent<Holder>();
  EXPECT_FALSE(ref);
  // The new Holder sits on the same object and has the same type, yet its handle must not equal
  // the old one.
  EXPECT_NE(Ref<Holder>(again), ref);
}

}  // namespace
}  // namespace engine
