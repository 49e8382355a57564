// What a teardown hook makes under a root that is not torn down yet, while a whole scene or the
// world closes: never created, it goes with the scene. Each way of making something (a new
// child, a component, a copy, a first activation) against each way of closing (a scene load, an
// asynchronous load, the world's destruction).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "engine/core/scene.h"
#include "tests/engine/core/lifecycle_fixture.h"

namespace engine {
namespace {

using testing::Probe;
using testing::Scripted;
using testing::TestWorld;
using testing::Trace;
using testing::WithTestContent;

enum class Make { Child, Component, Copy, FirstActivation };
enum class Close { Load, AsyncLoad, WorldDestroyed };

struct CreationCase {
  Make make;
  Close close;
};

void PrintTo(const CreationCase& c, std::ostream* os) {
  static const char* makes[] = {"Child", "Component", "Copy", "FirstActivation"};
  static const char* closes[] = {"Load", "AsyncLoad", "WorldDestroyed"};
  *os << makes[static_cast<int>(c.make)] << "During" << closes[static_cast<int>(c.close)];
}

class TeardownCreationTest : public testing::LifecycleFixture,
                             public ::testing::WithParamInterface<CreationCase> {
 protected:
  // Under `root`, the way the case makes something.
  static void MakeUnder(Make make, SceneObject& root, const SceneObject& original) {
    switch (make) {
      case Make::Child:
        SceneObject::Create("made", &root)->AddComponent<Probe>();
        break;
      case Make::Component:
        root.AddComponent<Probe>()->label = "made";
        break;
      case Make::Copy:
        Instantiate(original, &root);
        break;
      case Make::FirstActivation:
        for (auto& child : root.children())
          if (!child->activeSelf()) {
            child->SetActive(true);
            break;
          }
        break;
    }
  }
  static void CloseEverything(Close close, std::unique_ptr<TestWorld>& w) {
    switch (close) {
      case Close::Load:
        w->world.LoadScene("Empty");
        break;
      case Close::AsyncLoad:
        w->world.LoadSceneAsync("Empty");
        w->Frames(2);
        break;
      case Close::WorldDestroyed:
        w.reset();
        break;
    }
  }
};

// "first" is torn down before "later"; its hooks make something under "later", in OnDisable and
// again in OnDestroy. Only first's own hooks may run.
TEST_P(TeardownCreationTest, WhatAHookMakesUnderALaterRootNeverRuns) {
  const CreationCase c = GetParam();
  auto w = std::make_unique<TestWorld>(WithTestContent());
  SceneObject* original = w->Template("made");
  original->AddComponent<Probe>();
  auto* first = w->Object("first")->AddComponent<Scripted>();
  SceneObject* later = w->Object("later");
  for (const char* name : {"sleeper", "sleeper2"}) {
    auto* sleeper = w->Object(name, later);
    sleeper->SetActive(false);  // never created so far
    sleeper->AddComponent<Probe>();
  }
  Make make = c.make;
  auto makeUnderLater = [make, later, original](Scripted&) { MakeUnder(make, *later, *original); };
  first->onDisable = makeUnderLater;
  first->onDestroy = makeUnderLater;
  w->Frame();
  Take();
  CloseEverything(c.close, w);
  Trace t = Take();
  EXPECT_EQ(Hooks(t), (Trace{"first:OnDisable", "first:OnDestroy"}));
  if (w) {
    EXPECT_TRUE(w->log.Contains("which is closing: its Probe never runs"));
    EXPECT_EQ(w->world.activeScene().name(), "Empty");
    EXPECT_TRUE(FindAll<Probe>().empty());
    w->Frames(2);
    EXPECT_EQ(Take(), Trace{});
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfMakingAndClosing, TeardownCreationTest,
                         ::testing::Values(CreationCase{Make::Child, Close::Load},
                                           CreationCase{Make::Component, Close::Load},
                                           CreationCase{Make::Copy, Close::Load},
                                           CreationCase{Make::FirstActivation, Close::Load},
                                           CreationCase{Make::Child, Close::AsyncLoad},
                                           CreationCase{Make::Component, Close::AsyncLoad},
                                           CreationCase{Make::Copy, Close::AsyncLoad},
                                           CreationCase{Make::FirstActivation, Close::AsyncLoad},
                                           CreationCase{Make::Child, Close::WorldDestroyed},
                                           CreationCase{Make::Component, Close::WorldDestroyed},
                                           CreationCase{Make::Copy, Close::WorldDestroyed},
                                           CreationCase{Make::FirstActivation,
                                                        Close::WorldDestroyed}),
                         [](const ::testing::TestParamInfo<CreationCase>& info) {
                           std::ostringstream os;
                           PrintTo(info.param, &os);
                           return os.str();
                         });

class TeardownReactivationTest : public TeardownCreationTest {};

// An object created before, switched off, and switched on again by a hook under a root not torn
// down yet stays off: it hears only its OnDestroy when the teardown reaches it.
TEST_F(TeardownReactivationTest, AnObjectSwitchedOnAgainUnderALaterRootStaysOff) {
  for (Close close : {Close::Load, Close::AsyncLoad, Close::WorldDestroyed}) {
    auto w = std::make_unique<TestWorld>(WithTestContent());
    auto* first = w->Object("first")->AddComponent<Scripted>();
    SceneObject* later = w->Object("later");
    SceneObject* woken = w->Object("woken", later);
    woken->AddComponent<Probe>();
    first->onDisable = [woken](Scripted&) { woken->SetActive(true); };
    first->onDestroy = [woken](Scripted&) { woken->SetActive(true); };
    w->Frame();
    woken->SetActive(false);
    Take();
    CloseEverything(close, w);
    EXPECT_EQ(Hooks(Take()), (Trace{"first:OnDisable", "first:OnDestroy", "woken:OnDestroy"}))
        << static_cast<int>(close);
  }
}

class TeardownKeptTest : public testing::LifecycleFixture {};

// A later root that a hook keeps across scene loads after making something under it is no longer
// closing: what was held back under it is created and enabled as it arrives in the kept scene.
TEST_F(TeardownKeptTest, WhatWasMadeUnderARootThatIsThenKeptComesToLife) {
  TestWorld w(WithTestContent());
  auto* first = w.Object("first")->AddComponent<Scripted>();
  SceneObject* later = w.Object("later");
  Ref<SceneObject> made;
  first->onDestroy = [&made, later](Scripted&) {
    made = SceneObject::Create("made", later);
    made->AddComponent<Probe>();
    later->KeepAcrossSceneLoads();
  };
  w.Frame();
  Take();
  w.world.LoadScene("Empty");
  EXPECT_EQ(Hooks(Take()),
            (Trace{"first:OnDisable", "first:OnDestroy", "made:OnCreate", "made:OnEnable"}));
  ASSERT_TRUE(made);
  EXPECT_EQ(FindAll<Probe>().size(), 1u);
  w.Frame();
  EXPECT_EQ(Hooks(Take()), (Trace{"made:Start"}));
  Destroy(later);
  w.Frame();
  EXPECT_FALSE(made);
  EXPECT_EQ(Hooks(Take()), (Trace{"made:OnDisable", "made:OnDestroy"}));
}

}  // namespace
}  // namespace engine
