// Programmer-error checks in the normal build: the failed condition is logged with its file and
// line, and the caller recovers as the call site says.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/math/check.h"
#include "engine/math/curve.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ENGINE_CHECKS_STOP) GTEST_SKIP() << "failed checks stop the program in this build";
  }
  // The one error line logged while `call` ran; empty (and a test failure) unless exactly one.
  std::string OneError(const std::function<void()>& call) {
    LogCapture log;
    call();
    auto errors = log.Errors();
    EXPECT_EQ(errors.size(), 1u);
    return errors.size() == 1 ? errors[0] : std::string();
  }
};

TEST_F(CheckTest, LineNamesConditionPlaceAndRecovery) {
  int line = __LINE__ + 1;
  std::string text = OneError([] { EXPECT_FALSE(ENGINE_CHECK(1 + 1 == 3, "nothing is done")); });
  EXPECT_EQ(text, "check failed: 1 + 1 == 3 at tests/engine/core/check_test.cpp:" +
                      std::to_string(line) + "; nothing is done");
  LogCapture quiet;
  int evaluations = 0;
  EXPECT_TRUE(ENGINE_CHECK(++evaluations == 1, "unused"));
  EXPECT_EQ(evaluations, 1);
  EXPECT_TRUE(quiet.entries().empty());
}

TEST_F(CheckTest, VectorIndexOutOfRangeReadsTheNearestComponent) {
  struct Case {
    std::function<float()> read;
    float expected;
    const char* file;
  };
  Vector2 v2{1, 2};
  Vector3 v3{1, 2, 3};
  Vector4 v4{1, 2, 3, 4};
  const Vector3 c3{5, 6, 7};
  const Case cases[] = {
      {[&] { return v2[2]; }, 2, "engine/math/vector2.h:"},
      {[&] { return v3[-1]; }, 1, "engine/math/vector3.h:"},
      {[&] { return v3[3]; }, 3, "engine/math/vector3.h:"},
      {[&] { return c3[7]; }, 7, "engine/math/vector3.h:"},
      {[&] { return v4[4]; }, 4, "engine/math/vector4.h:"},
  };
  for (const Case& c : cases) {
    float value = 0;
    std::string text = OneError([&] { value = c.read(); });
    EXPECT_EQ(value, c.expected) << text;
    EXPECT_NE(text.find(c.file), std::string::npos) << text;
    EXPECT_NE(text.find("the nearest component is used"), std::string::npos) << text;
  }
  // Writes land on the nearest component too, never outside the vector.
  OneError([&] { v3[5] = 9; });
  EXPECT_EQ(v3, (Vector3{1, 2, 9}));
}

TEST_F(CheckTest, CurveIndexOutOfRangeLeavesTheCurveAlone) {
  Curve c = Curve::Linear(0, 0, 1, 10);
  EXPECT_NE(OneError([&] { c.RemoveKey(2); }).find("no key is removed"), std::string::npos);
  std::string moved = OneError([&] { EXPECT_EQ(c.MoveKey(-1, Keyframe{0.5f, 3}), -1); });
  EXPECT_NE(moved.find("check failed: index >= 0 && index < Length() at engine/math/curve.cpp:"),
            std::string::npos)
      << moved;
  OneError([&] { c.SmoothTangents(9, 0); });
  EXPECT_EQ(c.Length(), 2);
  EXPECT_EQ(c.Evaluate(0.5f), 5.0f);
  float last = 0;
  OneError([&] { last = c[7].value; });
  EXPECT_EQ(last, 10.0f);
  Curve empty;
  OneError([&] { last = empty[0].value; });
  EXPECT_EQ(last, Keyframe{}.value);
}

// Steps the world it lives in from its own Update, as a confused caller might.
class NestedStepper : public Behaviour {
  ENGINE_TYPE(NestedStepper, Behaviour)
 public:
  std::function<void()> inside;
  int updates = 0;
  void Update() override {
    ++updates;
    if (inside) inside();
  }
};

TEST_F(CheckTest, NestedStepIsRefusedAndTheFrameGoesOn) {
  TestWorld w;
  auto* s = w.Object("stepper")->AddComponent<NestedStepper>();
  w.Frame();
  s->inside = [&] {
    w.world.Step();
    w.world.StepFrames(2);
    w.world.StepSeconds(1.0f);  // would never reach its end if it waited for skipped steps
  };
  long before = w.world.clock().frameCount;
  int updatesBefore = s->updates;
  w.Frame();
  EXPECT_EQ(w.world.clock().frameCount, before + 1);
  EXPECT_EQ(s->updates, updatesBefore + 1);
  auto errors = w.log.Errors();
  ASSERT_EQ(errors.size(), 4u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(errors[i].find("check failed: !inFrame_ at engine/core/world.cpp:"),
              std::string::npos)
        << errors[i];
  EXPECT_NE(errors[0].find("World::Step was called from inside a frame; that step is skipped"),
            std::string::npos);
  EXPECT_NE(errors[3].find("World::StepSeconds was called from inside a frame"), std::string::npos);
  // The world is still sound: later frames run as usual.
  s->inside = nullptr;
  w.Frames(2);
  EXPECT_EQ(w.world.clock().frameCount, before + 3);
  EXPECT_EQ(w.log.Errors().size(), 4u);
}

}  // namespace
}  // namespace engine
