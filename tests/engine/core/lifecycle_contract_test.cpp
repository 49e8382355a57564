// The lifecycle contracts under hooks that edit the world while it is being walked: unloads,
// teardowns, wait conditions, application events and copies of deep chains. Each case is the
// smallest scene that showed a fault; the traces are checked for hook pairing as well.
#include <gtest/gtest.h>

#include "engine/core/lifecycle.h"
#include "engine/core/scene.h"
#include "tests/engine/core/lifecycle_fixture.h"

namespace engine {
namespace {

using testing::PairingBreach;
using testing::Probe;
using testing::Scripted;
using testing::TestWorld;
using testing::Trace;
using testing::Unfinished;
using testing::WithTestContent;

class LifecycleContractTest : public testing::LifecycleFixture {};

// An unload whose OnDestroy makes root objects: the list being walked grows under it.
TEST_F(LifecycleContractTest, ObjectsMadeWhileAnUnloadRunsNeverRunAndGoWithTheScene) {
  TestWorld w(WithTestContent());
  for (int i = 0; i < 3; ++i) {
    auto* s = w.Object("maker" + std::to_string(i))->AddComponent<Scripted>();
    s->onDestroy = [](Scripted&) {
      for (int k = 0; k < 40; ++k) SceneObject::Create("made")->AddComponent<Probe>();
    };
  }
  w.Frame();
  w.world.LoadScene("Empty");
  Trace t = Take();
  EXPECT_FALSE(Has(t, "made:OnCreate"));
  EXPECT_TRUE(Has(t, "maker2:OnDestroy"));
  EXPECT_EQ(PairingBreach(t), "");
  EXPECT_EQ(Unfinished(t), "");
  EXPECT_TRUE(FindAll<Probe>().empty());
  EXPECT_TRUE(w.log.Contains("while it is being torn down"));
}

// A root that an earlier root's hook keeps across scene loads while they are unloaded is no
// longer the unload's to tear down: it lives on, whole, and can be destroyed later.
TEST_F(LifecycleContractTest, ARootKeptByAHookDuringAnUnloadLivesOn) {
  TestWorld w(WithTestContent());
  auto* later = w.Object("later");
  later->AddComponent<Probe>();
  Ref<SceneObject> laterRef = later;
  auto* first = w.Object("first")->AddComponent<Scripted>();
  first->sceneObject().SetAsFirstSibling();
  first->onDisable = [later](Scripted&) { later->KeepAcrossSceneLoads(); };
  w.Frame();
  Take();
  w.world.LoadScene("Empty");
  ASSERT_TRUE(laterRef);
  EXPECT_EQ(later->scene(), &w.world.keptScene());
  EXPECT_EQ(Hooks(Take()), (Trace{"first:OnDisable", "first:OnDestroy"}));
  Destroy(later);
  w.Frame();
  EXPECT_FALSE(laterRef);
  EXPECT_EQ(Hooks(Take()), (Trace{"later:OnDisable", "later:OnDestroy"}));
}

TEST_F(LifecycleContractTest, ObjectsMadeWhileTheWorldShutsDownNeverRun) {
  {
    TestWorld w;
    w.Object("kept")->AddComponent<Scripted>()->onDestroy = [](Scripted&) {
      for (int k = 0; k < 40; ++k) SceneObject::Create("made")->AddComponent<Probe>();
    };
    w.Object("last")->AddComponent<Probe>();
    w.Frame();
    Take();
  }
  Trace t = Take();
  EXPECT_EQ(t, (Trace{"kept:OnDisable", "kept:OnDestroy", "last:OnDisable", "last:OnDestroy"}));
}

// What a hook adds to or under an object being torn down never comes to life; what it tries to
// move out stays and is torn down with it; a component never comes back once its OnDisable ran.
TEST_F(LifecycleContractTest, ATeardownCannotBeJoinedLeftOrUndoneByItsHooks) {
  TestWorld w;
  auto* parent = w.Object("parent");
  auto* child = w.Object("child", parent);
  child->AddComponent<Probe>();
  Ref<SceneObject> childRef = child;
  auto* s = parent->AddComponent<Scripted>();
  s->onDisable = [child](Scripted& self) {
    SceneObject::Create("kid", &self.sceneObject())->AddComponent<Probe>();
    self.sceneObject().AddComponent<Probe>()->label = "late";
    child->SetParent(nullptr);  // refused: the child is being torn down with its parent
    self.SetEnabled(false);
    self.SetEnabled(true);  // no second OnEnable for a component on its way out
  };
  s->onDestroy = [child](Scripted& self) {
    SceneObject::Create("kid2", &self.sceneObject())->AddComponent<Probe>();
    child->SetActive(false);
    child->SetActive(true);
  };
  w.Frames(2);
  Take();
  Destroy(parent);
  w.Frames(3);
  Trace t = Hooks(Take());
  EXPECT_EQ(t,
            (Trace{"parent:OnDisable", "child:OnDisable", "parent:OnDestroy", "child:OnDestroy"}));
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(FindAll<Probe>().empty());
  EXPECT_TRUE(w.log.Contains("is being torn down and cannot be moved"));
}

TEST_F(LifecycleContractTest, AComponentDestroyedAloneCannotReEnableItselfOnItsWayOut) {
  TestWorld w;
  auto* s = w.Object("a")->AddComponent<Scripted>();
  s->onDisable = [](Scripted& self) {
    self.SetEnabled(false);
    self.SetEnabled(true);
    self.sceneObject().SetActive(false);
    self.sceneObject().SetActive(true);
  };
  w.Frame();
  Take();
  Destroy(s);
  w.Frame();
  EXPECT_EQ(Take(), (Trace{"a:OnDisable", "a:OnDestroy"}));
}

// A moved child is no longer below the destroyed parent when the frame ends, so it lives on and
// can be destroyed on its own later.
TEST_F(LifecycleContractTest, AChildMovedOutOfADestroyedParentLivesAndCanBeDestroyedLater) {
  TestWorld w;
  auto* parent = w.Object("parent");
  auto* child = w.Object("child", parent);
  child->AddComponent<Probe>();
  Ref<SceneObject> childRef = child;
  w.Frame();
  Destroy(parent);
  EXPECT_TRUE(child->IsMarkedForDestruction());
  child->SetParent(nullptr);
  EXPECT_FALSE(child->IsMarkedForDestruction());
  w.Frame();
  ASSERT_TRUE(childRef);
  Take();
  Destroy(child);
  w.Frame();
  EXPECT_FALSE(childRef);
  EXPECT_EQ(Hooks(Take()), (Trace{"child:OnDisable", "child:OnDestroy"}));
}

// A wait condition that deactivates its own behaviour's object stops its own task while the
// scheduler is still looking at it.
TEST_F(LifecycleContractTest, AWaitConditionMayStopItsOwnTask) {
  TestWorld w;
  auto* s = w.Object("a")->AddComponent<Scripted>();
  int after = 0;
  auto task = [](Scripted* self, int* after) -> Task {
    co_await Wait::Until([self] {
      self->sceneObject().SetActive(false);
      return true;
    });
    ++*after;
  };
  s->StartTask(task(s, &after));
  w.Frames(3);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(s->sceneObject().activeSelf());
  EXPECT_EQ(w.world.tasks().runningCount(), 0u);
}

// A task started in OnCreate belongs to the behaviour from then on: when OnCreate switches the
// object off, the behaviour never goes live and the task stops with it.
TEST_F(LifecycleContractTest, ATaskStartedInOnCreateStopsWhenTheBehaviourNeverGoesLive) {
  TestWorld w;
  auto* o = w.Object("a");
  o->SetActive(false);
  auto* s = o->AddComponent<Scripted>();
  s->onCreate = [](Scripted& self) {
    self.StartTask(self.Loop());
    self.sceneObject().SetActive(false);
  };
  o->SetActive(true);
  w.Frames(3);
  EXPECT_EQ(s->ticks, 1);  // the first part ran inside StartTask, nothing after
  EXPECT_EQ(w.world.tasks().runningCount(), 0u);
  // Live again: a task started now runs as usual.
  o->SetActive(true);
  s->StartTask(s->Loop());
  w.Frames(2);
  EXPECT_EQ(s->ticks, 4);
}

TEST_F(LifecycleContractTest, NoTaskStartsInOnDisableOrOnDestroy) {
  TestWorld w;
  auto* s = w.Object("a")->AddComponent<Scripted>();
  s->onDisable = [](Scripted& self) { self.StartTask(self.Loop()); };
  s->onDestroy = [](Scripted& self) { self.StartTask(self.Loop()); };
  w.Frame();
  s->sceneObject().SetActive(false);
  w.Frames(3);
  EXPECT_EQ(s->ticks, 0);
  s->sceneObject().SetActive(true);
  Destroy(&s->sceneObject());
  w.Frames(3);
  EXPECT_FALSE(Has(Probe::Trace(), "a:Tick"));  // not even a first part ran
  EXPECT_EQ(w.world.tasks().runningCount(), 0u);
  EXPECT_TRUE(w.log.Contains("the task was not started"));
}

// A pause handler that loads a scene: the load waits until every handler has run.
TEST_F(LifecycleContractTest, ASceneLoadFromAnApplicationEventWaitsForTheWalkToEnd) {
  TestWorld w(WithTestContent());
  w.Object("first")->AddComponent<Scripted>()->onPause = [](Scripted&) {
    World::Get().LoadScene("Empty");
  };
  for (int i = 0; i < 20; ++i) w.Object("later" + std::to_string(i))->AddComponent<Probe>();
  w.Frame();
  w.world.SendApplicationPause(true);
  Trace t = Take();
  auto count = [&](const char* hook) {
    return std::count_if(t.begin(), t.end(),
                         [&](auto& l) { return l.starts_with("later") && l.ends_with(hook); });
  };
  EXPECT_EQ(count(":Pause"), 20);
  EXPECT_EQ(count(":OnDestroy"), 20);
  EXPECT_EQ(w.world.activeScene().name(), "Empty");
  EXPECT_EQ(PairingBreach(t), "");
}

// Between frames, a hook that loads a scene does not pull its own object away from under the
// activation that runs it: the load waits for the next frame's end.
TEST_F(LifecycleContractTest, ASceneLoadFromAHookBetweenFramesWaitsForTheFrameEnd) {
  TestWorld w(WithTestContent());
  auto* o = w.Object("loader");
  o->SetActive(false);
  o->AddComponent<Scripted>()->onCreate = [](Scripted&) { World::Get().LoadScene("Empty"); };
  o->AddComponent<Probe>()->label = "second";
  o->SetActive(true);
  EXPECT_EQ(Hooks(Probe::Trace()),
            (Trace{"loader:OnCreate", "loader:OnEnable", "second:OnCreate", "second:OnEnable"}));
  EXPECT_EQ(w.world.activeScene().name(), "Untitled");
  w.Frame();
  EXPECT_EQ(w.world.activeScene().name(), "Empty");
  Trace t = Take();
  EXPECT_EQ(PairingBreach(t), "");
  EXPECT_EQ(Unfinished(t), "");
}

TEST_F(LifecycleContractTest, AnApplicationEventSkipsWhatAnEarlierHandlerSwitchedOff) {
  TestWorld w;
  auto* second = w.Object("second");
  second->AddComponent<Probe>();
  auto* first = w.Object("first")->AddComponent<Scripted>();
  first->sceneObject().SetAsFirstSibling();
  first->onPause = [second](Scripted&) { second->SetActive(false); };
  w.Frame();
  Take();
  w.world.SendApplicationPause(true);
  EXPECT_EQ(Take(), (Trace{"first:Pause", "second:OnDisable"}));
}

// A chain deeper than any scene needs is copied without running out of stack.
TEST_F(LifecycleContractTest, ADeepChainIsCopiedAndDestroyed) {
  TestWorld w;
  constexpr int DEPTH = 10000;
  SceneObject* top = w.Object("link");
  SceneObject* at = top;
  for (int i = 1; i < DEPTH; ++i) at = SceneObject::Create("link", at);
  at->AddComponent<Probe>()->label = "tip";
  SceneObject* copy = Instantiate(*top);
  int depth = 1;
  for (SceneObject* o = copy; o->childCount() > 0; o = o->child(0)) ++depth;
  EXPECT_EQ(depth, DEPTH);
  EXPECT_EQ(FindAll<Probe>().size(), 2u);
  Ref<SceneObject> copyRef = copy;
  Destroy(copy);
  Destroy(top);
  w.Frame();
  EXPECT_FALSE(copyRef);
  EXPECT_TRUE(FindAll<Probe>().empty());
}

// Destroying many siblings in one frame: each goes, in order, with its hooks.
TEST_F(LifecycleContractTest, ManyDestroyedSiblingsAreAllTornDownAndFreed) {
  TestWorld w;
  auto* parent = w.Object("parent");
  std::vector<Ref<SceneObject>> refs;
  for (int i = 0; i < 200; ++i) {
    auto* o = w.Object(std::to_string(i), i % 2 ? parent : nullptr);
    o->AddComponent<Probe>();
    refs.push_back(o);
  }
  w.Frame();
  Take();
  for (int i = 0; i < 200; i += 2) Destroy(refs[i].Get());
  for (int i = 1; i < 200; i += 4) Destroy(refs[i].Get());
  w.Frame();
  for (int i = 0; i < 200; ++i) EXPECT_EQ(static_cast<bool>(refs[i]), i % 4 == 3) << i;
  EXPECT_EQ(parent->childCount(), 50u);
  EXPECT_EQ(parent->child(0)->name(), "3");
  Trace t = Take();
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](auto& l) { return l.ends_with(":OnDestroy"); }),
            150);
}

}  // namespace
}  // namespace engine
