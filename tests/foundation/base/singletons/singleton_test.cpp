// Singletons: who keeps the slot, when OnAwake runs, what Instance() finds and logs.
#include "foundation/base/singletons/singleton.h"

#include <gtest/gtest.h>

#include "foundation/base/singletons/kavel_global.h"
#include "foundation/foundation.h"
#include "tests/testing/test_world.h"

namespace Kavel::Base {
namespace {

using engine::testing::Probe;
using engine::testing::TestWorld;
using Lines = std::vector<std::string>;

// Records which objects got OnAwake.
class SettingsManager : public Singleton<SettingsManager> {
  ENGINE_TYPE(SettingsManager, Singleton<SettingsManager>)
 public:
  static Lines& Awakened() {
    // One list serves the whole process and outlives each test's world, so SetUp has to clear it.
    static Lines names;
    return names;
  }

 protected:
  void OnAwake() override {
    Singleton::OnAwake();
    Awakened().push_back(sceneObject().name());
  }
};

// Asks for the singleton in its own creation step, as a scene's early component would.
class EarlyAsker : public engine::Behaviour {
  ENGINE_TYPE(EarlyAsker, engine::Behaviour)
 public:
  // Static, so a test can read the answer without holding the asker that the scene created.
  static inline std::string foundName;
  static inline size_t awakenedWhenAsked = 0;

 protected:
  void OnCreate() override {
    SettingsManager* found = SettingsManager::Instance();
    foundName = found ? found->sceneObject().name() : "none";
    // Noted at the moment of asking, which shows whether the manager that was found had already
    // awakened.
    awakenedWhenAsked = SettingsManager::Awakened().size();
  }
};

class LazyRegistry : public LazySingleton<LazyRegistry> {
  ENGINE_TYPE(LazyRegistry, LazySingleton<LazyRegistry>)
 public:
  static inline int awakeCount = 0;

 protected:
  void OnAwake() override {
    LazySingleton::OnAwake();
    ++awakeCount;
  }
};

engine::WorldSettings WithContent() {
  auto s = TestWorld::DefaultSettings();
  // Loading scenes and assets by name needs a content folder, so the default settings are pointed
  // at the test content.
  s.contentRoot = FOUNDATION_TEST_CONTENT_DIR;
  return s;
}

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFoundationTypes();
    // Both types are touched before a test loads a scene, because the scene contains components of
    // each.
    SettingsManager::StaticType();
    EarlyAsker::StaticType();
    SettingsManager::Awakened().clear();
    EarlyAsker::foundName.clear();
    // Statics keep their values between tests, so counts and names left from an earlier one would
    // spoil the exact comparisons below.
    LazyRegistry::awakeCount = 0;
  }
  TestWorld w{WithContent()};
};

// A singleton that holds the slot is moved to the world's kept scene, and that move is what this
// looks for.
bool IsKept(engine::Component* c) {
  return c->sceneObject().scene() == &engine::World::Get().keptScene();
}

TEST_F(SingletonTest, LaterDuplicateLosesItsWholeObjectAndNeverAwakes) {
  auto* first = w.Object("First")->AddComponent<SettingsManager>();
  auto* second = w.Object("Second");
  second->AddComponent<SettingsManager>();
  second->AddComponent<Probe>()->label = "dup";
  // Cleared after the set-up calls, so the last entry read below comes from what happens to the
  // duplicate afterwards.
  Probe::Trace().clear();
  // A Ref can still be asked after its object is gone, whereas the raw pointer would dangle once
  // the frame has run.
  engine::Ref<engine::SceneObject> secondRef = second;

  // Already settled before the frame: the duplicate is turned down during its creation, and only
  // its removal waits.
  EXPECT_EQ(SettingsManager::Awakened(), Lines{"First"});
  EXPECT_TRUE(IsKept(first));
  w.Frame();
  EXPECT_TRUE(secondRef.IsNone());
  EXPECT_EQ(Probe::Trace().back(), "dup:OnDestroy");  // everything on the object went with it
  EXPECT_EQ(SettingsManager::Instance(), first);
  EXPECT_TRUE(w.log.Errors().empty());  // a duplicate goes silently
}

// The scene holds an asker first, then three managers: the asker's creation step runs before
// theirs, finds all three, takes the first; the first then awakes once in its own creation step
// and the other two destroy themselves.
TEST_F(SingletonTest, InstanceAdoptsBeforeCreationAndReportsEveryFind) {
  w.world.LoadScene("ThreeManagers");

  EXPECT_EQ(EarlyAsker::foundName, "First");
  // Zero, because the asker received the manager before that manager's own creation step had run.
  EXPECT_EQ(EarlyAsker::awakenedWhenAsked, 0u);
  EXPECT_EQ(SettingsManager::Awakened(), Lines{"First"});
  EXPECT_EQ(w.log.Errors(),
            (Lines{"There are more than one instances of singleton: ", "Instance 1  name: First",
                   "Instance 2  name: Second", "Instance 3  name: Third"}));
  // The two extra managers are gone only once a frame has passed, so FindAll is called after it.
  w.Frame();
  auto all = w.world.FindAll<SettingsManager>();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->sceneObject().name(), "First");
  EXPECT_TRUE(IsKept(all[0]));
}

TEST_F(SingletonTest, SurvivorOutlivesSceneLoads) {
  w.world.LoadScene("ThreeManagers");
  w.Frame();
  SettingsManager* kept = SettingsManager::Instance();
  // Drops the report about three instances from the first load, so the final check covers the
  // second load alone.
  w.log.Clear();
  w.world.LoadScene("Empty");
  w.Frame();
  EXPECT_EQ(SettingsManager::Instance(), kept);
  EXPECT_TRUE(w.log.Errors().empty());
}

TEST_F(SingletonTest, InactiveInstanceIsNotFoundAndTheNextCallSearchesAgain) {
  auto* o = w.Object("Sleeping");
  // Deactivated before the component is added, which holds back the manager's creation step and
  // leaves the slot empty.
  o->SetActive(false);
  auto* manager = o->AddComponent<SettingsManager>();

  EXPECT_EQ(SettingsManager::Instance(), nullptr);
  EXPECT_EQ(w.log.Errors(), Lines{"Can't find any instance of singleton"});
  o->SetActive(true);  // its creation step fills the slot
  EXPECT_EQ(SettingsManager::Instance(), manager);
  // Still the one error from the failed search; the successful call added nothing.
  EXPECT_EQ(w.log.Errors().size(), 1u);
}

TEST_F(SingletonTest, DestroyedInstanceEmptiesTheSlotForAReplacement) {
  auto* o = w.Object("Old");
  o->AddComponent<SettingsManager>();
  engine::Destroy(o);
  // Destruction completes during the frame, and only then is the slot free again.
  w.Frame();
  EXPECT_EQ(SettingsManager::Instance(), nullptr);
  EXPECT_TRUE(w.log.Contains("Can't find any instance of singleton"));

  auto* replacement = w.Object("New")->AddComponent<SettingsManager>();
  EXPECT_EQ(SettingsManager::Instance(), replacement);
  // Both names appear, so the replacement was accepted as a new singleton and not dropped as a
  // duplicate.
  EXPECT_EQ(SettingsManager::Awakened(), (Lines{"Old", "New"}));
}

TEST_F(SingletonTest, LazyInstanceMakesANamedKeptObjectOnceAndLogsNothing) {
  LazyRegistry* made = LazyRegistry::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->sceneObject().name(), "LazyRegistry");
  EXPECT_TRUE(IsKept(made));
  EXPECT_EQ(LazyRegistry::awakeCount, 1);
  // The second call returns the object already made, and the unchanged count shows that it didn't
  // awake again.
  EXPECT_EQ(LazyRegistry::Instance(), made);
  EXPECT_EQ(LazyRegistry::awakeCount, 1);
  EXPECT_TRUE(w.log.entries().empty());
}

TEST_F(SingletonTest, PlacedLazySingletonIsUsedWithoutMakingAnother) {
  auto* o = w.Object("Placed");
  o->SetActive(false);
  auto* placed = o->AddComponent<LazyRegistry>();
  o->SetActive(true);
  // Activation has already run the creation step and filled the slot, so this call has nothing to
  // make.
  EXPECT_EQ(LazyRegistry::Instance(), placed);
  EXPECT_EQ(w.world.FindAll<LazyRegistry>().size(), 1u);
  EXPECT_EQ(LazyRegistry::awakeCount, 1);
}

TEST_F(SingletonTest, FirstEnabledGlobalAssetIsTheInstance) {
  // With no asset in this world yet, the lookup returns null and logs one error.
  EXPECT_EQ(KavelGlobal::Instance(), nullptr);
  EXPECT_EQ(w.log.Errors(), Lines{"Can't find any instance of singleton"});

  auto* first = w.world.content().CreateAsset<KavelGlobal>("first");
  w.world.content().CreateAsset<KavelGlobal>("second");
  EXPECT_EQ(KavelGlobal::Instance(), first);
  // Still the single error from the first lookup, so a second asset is not reported the way
  // duplicate scene singletons are.
  EXPECT_EQ(w.log.Errors().size(), 1u);
}

TEST_F(SingletonTest, GlobalAssetLoadsFromContentAndTakesTheSlot) {
  auto* loaded = w.world.content().LoadAsset<KavelGlobal>("assets/global.asset.json");
  // Loading alone is enough to fill the slot; nothing here assigns the instance by hand.
  EXPECT_EQ(KavelGlobal::Instance(), loaded);
  EXPECT_EQ(loaded->name(), "global");
}

}  // namespace
}  // namespace Kavel::Base
