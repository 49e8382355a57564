// The order of the lifecycle hooks, as traces of a probe component through scene edits.
#include <gtest/gtest.h>

#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::Probe;
using testing::TestWorld;
using Trace = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { Probe::Trace().clear(); }
  Trace Take() {
    Trace t = Probe::Trace();
    Probe::Trace().clear();
    return t;
  }
  Trace Only(const Trace& t, const std::string& hook) {
    Trace out;
    for (auto& s : t)
      if (s.ends_with(":" + hook)) out.push_back(s);
    return out;
  }
  TestWorld w;
};

TEST_F(LifecycleTest, AddingToAnActiveObjectCreatesAndEnablesAtOnceAndStartsNextFrame) {
  auto* o = w.Object("a");
  o->AddComponent<Probe>();
  EXPECT_EQ(Take(), (Trace{"a:OnCreate", "a:OnEnable"}));
  w.Frame();
  // 1/60 s is less than one physics step: no PhysicsUpdate in the first frame.
  EXPECT_EQ(Take(), (Trace{"a:Start", "a:Update", "a:LateUpdate"}));
  w.Frame();
  EXPECT_EQ(Take(), (Trace{"a:PhysicsUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnFirstActivation) {
  auto* o = w.Object("a");
  o->SetActive(false);
  o->AddComponent<Probe>();
  w.Frames(3);
  EXPECT_TRUE(Take().empty());
  o->SetActive(true);
  EXPECT_EQ(Take(), (Trace{"a:OnCreate", "a:OnEnable"}));
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(Take(), (Trace{"a:OnDisable", "a:OnEnable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNotEnabledOrStarted) {
  auto* o = w.Object("a");
  o->SetActive(false);
  auto* p = o->AddComponent<Probe>();
  p->SetEnabled(false);
  o->SetActive(true);
  w.Frames(2);
  EXPECT_EQ(Take(), (Trace{"a:OnCreate"}));
  p->SetEnabled(true);
  w.Frame();
  EXPECT_EQ(Take(), (Trace{"a:OnEnable", "a:Start", "a:PhysicsUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, UpdatesRunInHierarchyOrder) {
  auto* root = w.Object("root");
  auto* b = w.Object("b", root);
  auto* a = w.Object("a", root);
  auto* a1 = w.Object("a1", a);
  auto* other = w.Object("other");
  for (auto* o : {other, a1, a, b, root}) o->AddComponent<Probe>();
  w.Frame();
  Take();
  w.Frame();
  EXPECT_EQ(Only(Take(), "Update"), (Trace{"root:Update", "b:Update", "a:Update", "a1:Update", "other:Update"}));
  a->SetAsFirstSibling();
  w.Frame();
  EXPECT_EQ(Only(Take(), "Update"), (Trace{"root:Update", "a:Update", "a1:Update", "b:Update", "other:Update"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheFrameEnd) {
  auto* parent = w.Object("p");
  auto* child = w.Object("c", parent);
  parent->AddComponent<Probe>();
  child->AddComponent<Probe>();
  w.Frame();
  Take();
  Ref<SceneObject> refParent = parent, refChild = child;
  Destroy(parent);
  EXPECT_TRUE(refParent);  // still working until the frame ends
  EXPECT_TRUE(Take().empty());
  w.Frame();
  Trace t = Take();
  EXPECT_EQ(t, (Trace{"p:PhysicsUpdate", "c:PhysicsUpdate", "p:Update", "c:Update", "p:LateUpdate",
                      "c:LateUpdate", "p:OnDisable", "c:OnDisable", "p:OnDestroy", "c:OnDestroy"}));
  EXPECT_FALSE(refParent);
  EXPECT_FALSE(refChild);
  EXPECT_TRUE(refChild == nullptr);
}

TEST_F(LifecycleTest, NeverCreatedObjectsGetNoDestroyHook) {
  auto* o = w.Object("a");
  o->SetActive(false);
  o->AddComponent<Probe>();
  Destroy(o);
  w.Frame();
  EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, ApplicationEventsReachActiveBehaviours) {
  auto* a = w.Object("a");
  a->AddComponent<Probe>();
  auto* b = w.Object("b");
  b->AddComponent<Probe>();
  b->SetActive(false);
  Take();
  w.world.SendApplicationPause(true);
  w.world.SendApplicationPause(false);
  w.world.SendApplicationQuit();
  EXPECT_EQ(Take(), (Trace{"a:Pause", "a:Resume", "a:Quit"}));
}

}  // namespace
}  // namespace engine
