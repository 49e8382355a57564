// Shared values: notification on every write, silent writes, defaults, listener wiring, content.
#include "foundation/base/values/values.h"

#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "foundation/base/values/test_variable.h"
#include "foundation/foundation.h"
#include "tests/testing/test_world.h"

namespace Kavel::Base {
namespace {

using engine::testing::TestWorld;

// Collects what it is told, both as a runtime callback and as an authored action.
class ValueRecorder : public engine::Behaviour {
  ENGINE_TYPE(ValueRecorder, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<ValueRecorder>& t) {
    // Authored content refers to the two methods by these names, so renaming one here breaks the
    // responses wired in the ValueListeners scene.
    t.Action("Record", &ValueRecorder::Record).Action("RecordText", &ValueRecorder::RecordText);
  }
  void Record(int v) { ints.push_back(v); }
  void RecordText(std::string s) { texts.push_back(std::move(s)); }
  std::vector<int> ints;
  std::vector<std::string> texts;
};

// An asset carrying an authoring-time override.
class TuningAsset : public engine::Asset {
  ENGINE_TYPE(TuningAsset, engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<TuningAsset>& t) {
    t.Field("speed", &TuningAsset::speed);
  }
  TestVariable<float> speed;
};

// The usual test settings, but with the content root set to the test content folder, from which
// the scene and asset paths below are resolved.
engine::WorldSettings WithContent() {
  auto s = TestWorld::DefaultSettings();
  s.contentRoot = FOUNDATION_TEST_CONTENT_DIR;
  return s;
}

class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFoundationTypes();
    // The returned types are not needed. The calls are there so that the two test types are known
    // before a test loads content that names them.
    ValueRecorder::StaticType();
    TuningAsset::StaticType();
    recorder = w.Object("Recorder")->AddComponent<ValueRecorder>();
    score = w.world.content().CreateAsset<IntValue>("score");
  }
  // Builds a new delegate on each call. Two of them count as the same listener because they share
  // the recorder and the method.
  engine::Delegate<void(int)> RecordCallback() { return {recorder, &ValueRecorder::Record}; }
  // A listener on an inactive object, wired to the recorder, then activated.
  IntValueListener* Listener(IntValue* value) {
    auto* o = w.Object("Listener");
    // Kept inactive until the value and the callback are set. An active listener would be enabled
    // with no value, and assigning one later does not move its registration.
    o->SetActive(false);
    auto* l = o->AddComponent<IntValueListener>();
    l->value = value;
    l->onValueChanged.AddListener(RecordCallback());
    o->SetActive(true);
    return l;
  }

  TestWorld w{WithContent()};
  ValueRecorder* recorder = nullptr;
  IntValue* score = nullptr;
};

TEST_F(ValuesTest, EveryWriteNotifiesInOrderEvenWhenUnchanged) {
  std::vector<std::string> heard;
  score->AddListener(engine::Delegate<void(int)>::FromFunction(
      [&](int v) { heard.push_back("a" + std::to_string(v)); }));
  score->AddListener(engine::Delegate<void(int)>::FromFunction(
      [&](int v) { heard.push_back("b" + std::to_string(v)); }));
  score->SetValue(5);
  score->SetValue(5);
  // The second write of 5 is not filtered out as unchanged, so two writes to two listeners give
  // four entries, a before b both times.
  EXPECT_EQ(heard, (std::vector<std::string>{"a5", "b5", "a5", "b5"}));
  EXPECT_EQ(score->Value(), 5);
  EXPECT_TRUE(score->HasBeenSet());
}

TEST_F(ValuesTest, SilentWriteStoresAndMarksButTellsNobody) {
  score->AddListener(RecordCallback());
  EXPECT_FALSE(score->HasBeenSet());
  score->SetSilently(9);
  EXPECT_EQ(score->Value(), 9);
  EXPECT_TRUE(score->HasBeenSet());
  EXPECT_TRUE(recorder->ints.empty());
}

TEST_F(ValuesTest, FreshlyBuiltCallbackRemovesTheRegistration) {
  score->AddListener(RecordCallback());
  // This delegate is not the object that was added, so removal has to match by target and method.
  score->RemoveListener(RecordCallback());
  score->SetValue(1);
  EXPECT_TRUE(recorder->ints.empty());
}

TEST_F(ValuesTest, NeverWrittenValuesHoldTheirTypesZero) {
  auto& content = w.world.content();
  auto* rotation = content.CreateAsset<QuaternionValue>();
  engine::Quaternion q = rotation->Value();
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.z, 0.0f);
  EXPECT_EQ(q.w, 0.0f);  // not the identity
  // Tells a value nobody has written from one that was written as zero, which Value() alone cannot
  // do.
  EXPECT_FALSE(rotation->HasBeenSet());
  EXPECT_EQ(content.CreateAsset<ColorValue>()->Value(), (engine::Color{0, 0, 0, 0}));
  EXPECT_EQ(content.CreateAsset<BoolValue>()->Value(), false);
  EXPECT_EQ(content.CreateAsset<FloatValue>()->Value(), 0.0f);
  EXPECT_EQ(score->Value(), 0);
  EXPECT_EQ(content.CreateAsset<StringValue>()->Value(), "");
  EXPECT_EQ(content.CreateAsset<Vector3Value>()->Value(), engine::Vector3::Zero());
}

TEST_F(ValuesTest, ListenerHearsOnlyWritesMadeWhileEnabled) {
  score->SetValue(1);
  // Made after the write of 1. Of the later writes, 2 and 4 fall while it is enabled and 3 while
  // it is disabled, hence the record {2, 4}.
  auto* listener = Listener(score);
  EXPECT_TRUE(recorder->ints.empty());  // enabling replays nothing
  score->SetValue(2);
  listener->SetEnabled(false);
  score->SetValue(3);
  listener->SetEnabled(true);
  score->SetValue(4);
  EXPECT_EQ(recorder->ints, (std::vector<int>{2, 4}));
  EXPECT_EQ(listener->CurrentValue(), 4);
  // Enabling again must not add a second registration. One left over from before would make this 2
  // and record the 4 twice.
  EXPECT_EQ(score->listenerCount(), 1u);
}

TEST_F(ValuesTest, ListenerWithoutAValueDoesNothingAndCannotReadIt) {
  // Activation, disabling and enabling all run with a null value, and none of them may fail or
  // log.
  auto* listener = Listener(nullptr);
  listener->SetEnabled(false);
  listener->SetEnabled(true);
  // Reading has no sensible result without an asset, so it throws instead of handing out a zero.
  EXPECT_THROW(listener->CurrentValue(), std::logic_error);
  EXPECT_TRUE(w.log.Errors().empty());
}

TEST_F(ValuesTest, ListenerLeavesTheAssetItRegisteredOn) {
  auto* listener = Listener(score);
  // The listener is registered on score, but its value now points to another asset. Unregistering
  // through value would leave score with a dead listener, so it has to remember where it
  // registered.
  listener->value = w.world.content().CreateAsset<IntValue>("other");  // changed while enabled
  engine::Destroy(&listener->sceneObject());
  w.Frame();
  EXPECT_EQ(score->listenerCount(), 0u);
  score->SetValue(1);
  EXPECT_TRUE(w.log.Errors().empty());
}

// The scene holds an IntValueListener and a StringValueListener on shared value assets, each
// with an authored response that passes the value on to the recorder.
TEST_F(ValuesTest, ValueAssetsAndListenersAreAuthoredInContent) {
  w.world.LoadScene("ValueListeners");
  // The fixture's own recorder is wired to nothing in this test, so what is recorded below can
  // come only from the authored responses.
  auto* loadedRecorder = w.world.FindFirst<ValueRecorder>();
  ASSERT_NE(loadedRecorder, nullptr);
  auto* coins = w.world.content().LoadAsset<IntValue>("assets/coins.asset.json");
  auto* title = w.world.content().LoadAsset<StringValue>("assets/title.asset.json");
  auto* listener = w.world.FindFirst<IntValueListener>();
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(listener->value.Get(), coins);  // the shared asset, not a copy

  coins->SetValue(7);
  title->SetValue("Level 2");
  EXPECT_EQ(loadedRecorder->ints, std::vector<int>{7});
  EXPECT_EQ(loadedRecorder->texts, std::vector<std::string>{"Level 2"});
  EXPECT_TRUE(w.log.Errors().empty());
}

TEST_F(ValuesTest, ValueIsRuntimeStateAndCannotBeAuthored) {
  // A value written into the asset file is refused when it loads, not silently ignored.
  EXPECT_THROW(w.world.content().LoadAsset<IntValue>("assets/authored_value.asset.json"),
               engine::ContentError);
}

TEST_F(ValuesTest, TestVariableIsAuthoredButNeverApplied) {
  auto* tuning = w.world.content().LoadAsset<TuningAsset>("assets/tuning.asset.json");
  EXPECT_TRUE(tuning->speed.use);
  EXPECT_EQ(tuning->speed.value, 2.5f);
  float speed = 1.0f;
  // The override is switched on and holds 2.5, yet the call leaves the caller's variable at 1.
  tuning->speed.GetTestValue(speed);
  EXPECT_EQ(speed, 1.0f);
}

}  // namespace
}  // namespace Kavel::Base
