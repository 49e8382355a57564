// The order of the lifecycle hooks, as traces of a probe component through scene edits.
#include <gtest/gtest.h>

#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::Probe;
using testing::TestWorld;
using Trace = std::vector<std::string>;

// Each test edits a small scene in a test world, runs frames, and compares the strings that probes
// append to one static list with an exact expected sequence. That list is shared by the whole
// file, so a test must drain it before the part it wants to judge. The first tests do so through
// this fixture, while the later table-driven ones build their own world, apply one edit per case
// and compare what is left after filtering out the per-frame hooks. The last test makes its edits
// from inside an Update, to check what happens to a pass already under way.
class LifecycleTest : public ::testing::Test {
 protected:
  // The list is static and outlives each test, so entries left by an earlier one would otherwise
  // lead the first trace.
  void SetUp() override { Probe::Trace().clear(); }
  // Copies before clearing, because Probe::Trace() hands out the shared list itself. Each call
  // thus returns only what was traced since the last one.
  Trace Take() {
    Trace t = Probe::Trace();
    Probe::Trace().clear();
    return t;
  }
  // The colon is part of the suffix, so "Update" keeps "a:Update" but not "a:PhysicsUpdate" or
  // "a:LateUpdate".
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
  // Two frames add up to about 0.033 s, by which time one physics step is due; it runs ahead of
  // Update.
  w.Frame();
  EXPECT_EQ(Take(), (Trace{"a:PhysicsUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnFirstActivation) {
  auto* o = w.Object("a");
  // Must come before AddComponent, which on an active object would trace OnCreate and OnEnable at
  // once.
  o->SetActive(false);
  o->AddComponent<Probe>();
  w.Frames(3);
  EXPECT_TRUE(Take().empty());
  o->SetActive(true);
  EXPECT_EQ(Take(), (Trace{"a:OnCreate", "a:OnEnable"}));
  // Creation happens once: a second activation gives OnEnable without OnCreate. No frame runs
  // here, so Start never appears.
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(Take(), (Trace{"a:OnDisable", "a:OnEnable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNotEnabledOrStarted) {
  auto* o = w.Object("a");
  o->SetActive(false);
  auto* p = o->AddComponent<Probe>();
  // Set while the object is still inactive, so the activation below creates the probe but finds it
  // disabled.
  p->SetEnabled(false);
  o->SetActive(true);
  w.Frames(2);
  EXPECT_EQ(Take(), (Trace{"a:OnCreate"}));
  p->SetEnabled(true);
  // Unlike a probe's first frame in a new world, this one includes PhysicsUpdate, since two frames
  // have already passed; Start still comes before it.
  w.Frame();
  EXPECT_EQ(Take(),
            (Trace{"a:OnEnable", "a:Start", "a:PhysicsUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, UpdatesRunInHierarchyOrder) {
  auto* root = w.Object("root");
  auto* b = w.Object("b", root);
  auto* a = w.Object("a", root);
  auto* a1 = w.Object("a1", a);
  auto* other = w.Object("other");
  // Components are added in exactly the reverse of hierarchy order, so running them in order of
  // addition would fail the test.
  for (auto* o : {other, a1, a, b, root}) o->AddComponent<Probe>();
  w.Frame();
  Take();
  w.Frame();
  EXPECT_EQ(Only(Take(), "Update"),
            (Trace{"root:Update", "b:Update", "a:Update", "a1:Update", "other:Update"}));
  // Moves a ahead of b, and a1 goes along with its parent.
  a->SetAsFirstSibling();
  w.Frame();
  EXPECT_EQ(Only(Take(), "Update"),
            (Trace{"root:Update", "a:Update", "a1:Update", "b:Update", "other:Update"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheFrameEnd) {
  auto* parent = w.Object("p");
  auto* child = w.Object("c", parent);
  parent->AddComponent<Probe>();
  child->AddComponent<Probe>();
  w.Frame();
  Take();
  // The raw pointers must not be used once the frame has destroyed the objects; the Refs can still
  // be asked.
  Ref<SceneObject> refParent = parent, refChild = child;
  Destroy(parent);
  EXPECT_TRUE(refParent);  // still working until the frame ends
  EXPECT_TRUE(Take().empty());
  w.Frame();
  Trace t = Take();
  // The doomed objects get a full last frame. Teardown then goes in two passes, parent before
  // child: every OnDisable comes before the first OnDestroy.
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
  // Done before Take(), so b's own create, enable and disable hooks are dropped with the rest.
  b->SetActive(false);
  Take();
  w.world.SendApplicationPause(true);
  w.world.SendApplicationPause(false);
  w.world.SendApplicationQuit();
  EXPECT_EQ(Take(), (Trace{"a:Pause", "a:Resume", "a:Quit"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Scene edits and the traces they produce, starting from a started probe "a" under root "r"
// and a started probe "b" at the root of the scene.
struct Edit {
  const char* name;
  std::function<void(testing::TestWorld&, SceneObject* r, SceneObject* a, SceneObject* b)> apply;
  std::vector<std::string>
      trace;  // hooks traced by the edit and the next frame, Update/Late/Physics left out
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const Edit& e, std::ostream* os) {
  *os << e.name;
}

class LifecycleEditTest : public ::testing::TestWithParam<Edit> {};

TEST_P(LifecycleEditTest, Trace) {
  testing::TestWorld w;
  auto* r = w.Object("r");
  auto* a = w.Object("a", r);
  auto* b = w.Object("b");
  a->AddComponent<testing::Probe>();
  b->AddComponent<testing::Probe>();
  // Gets Start out of the way for both probes, so a Start in the compared trace can only come from
  // the edit.
  w.Frames(2);
  testing::Probe::Trace().clear();
  GetParam().apply(w, r, a, b);
  w.Frame();
  std::vector<std::string> got;
  // Without a colon the suffix "Update" also matches "a:PhysicsUpdate" and "a:LateUpdate", so all
  // per-frame hooks are dropped.
  for (auto& s : testing::Probe::Trace())
    if (!s.ends_with("Update") && !s.ends_with("LateUpdate")) got.push_back(s);
  EXPECT_EQ(got, GetParam().trace);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, LifecycleEditTest,
    ::testing::Values(Edit{"DeactivateParent",
                           [](testing::TestWorld&, SceneObject* r, SceneObject*, SceneObject*) {
                             r->SetActive(false);
                           },
                           {"a:OnDisable"}},
                      Edit{"ReactivateDoesNotStartAgain",
                           [](testing::TestWorld&, SceneObject* r, SceneObject*, SceneObject*) {
                             r->SetActive(false);
                             r->SetActive(true);
                           },
                           {"a:OnDisable", "a:OnEnable"}},
                      Edit{"MoveUnderInactiveParent",
                           [](testing::TestWorld&, SceneObject*, SceneObject* a, SceneObject* b) {
                             // b goes inactive first and traces its own OnDisable; a follows only
                             // when it moves under b.
                             b->SetActive(false);
                             a->SetParent(b);
                           },
                           {"b:OnDisable", "a:OnDisable"}},
                      Edit{"MoveBetweenActiveParentsIsQuiet",
                           [](testing::TestWorld&, SceneObject*, SceneObject* a, SceneObject* b) {
                             a->SetParent(b);
                           },
                           {}},
                      Edit{"DestroyComponentOnly",
                           [](testing::TestWorld&, SceneObject*, SceneObject* a, SceneObject*) {
                             Destroy(a->GetComponent<testing::Probe>());
                           },
                           {"a:OnDisable", "a:OnDestroy"}},
                      Edit{"CopyOfALiveObject",
                           [](testing::TestWorld&, SceneObject* r, SceneObject*, SceneObject*) {
                             // Only the copied root is renamed. Its child keeps the name "a", so
                             // these hooks come from the copy's probe, while the original stays
                             // quiet.
                             Instantiate(*r)->SetName("copy");
                           },
                           {"a:OnCreate", "a:OnEnable", "a:Start"}},
                      Edit{"DisableThenDestroy",
                           [](testing::TestWorld&, SceneObject*, SceneObject* a, SceneObject*) {
                             // OnDisable comes from this call; the destruction does not repeat it
                             // and adds only OnDestroy.
                             a->GetComponent<testing::Probe>()->SetEnabled(false);
                             Destroy(a);
                           },
                           {"a:OnDisable", "a:OnDestroy"}}),
    [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

// A behaviour that disables the one after it in the frame: the later one gets no Update.
class Disabler : public Behaviour {
  ENGINE_TYPE(Disabler, Behaviour)
 public:
  // Both pointers stay null during the warm-up frames, so Update changes nothing until the test
  // sets them.
  Behaviour* victim = nullptr;
  SceneObject* destroyMe = nullptr;
  void Update() override {
    if (victim) victim->SetEnabled(false);
    if (destroyMe) Destroy(destroyMe);
  }
};

TEST(LifecycleReentrancyTest, ChangesDuringTheUpdatePassTakeEffectAtOnceOrAtTheFrameEnd) {
  testing::TestWorld w;
  // Created before "second", so its Update runs earlier in the same pass.
  auto* first = w.Object("first")->AddComponent<Disabler>();
  auto* second = w.Object("second");
  auto* probe = second->AddComponent<testing::Probe>();
  w.Frames(2);
  testing::Probe::Trace().clear();
  first->victim = probe;
  first->destroyMe = &first->sceneObject();  // destroying itself mid-update is safe
  // The physics step precedes the Update pass, so the probe still gets it; the disabling then
  // takes effect within the pass.
  w.Frame();
  // No Update and no LateUpdate for the disabled one after its physics step.
  EXPECT_EQ(testing::Probe::Trace(),
            (std::vector<std::string>{"second:PhysicsUpdate", "second:OnDisable"}));
  // Looked up by type because first is no longer a valid pointer after the frame's end.
  EXPECT_EQ(FindAll<Disabler>().size(), 0u);
}

}  // namespace
}  // namespace engine
