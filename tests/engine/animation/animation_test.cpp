// The animation controller, loaded from content: parameters by name and id, a walk blend,
// triggers used up by the transition they fire, layers mixed in by weight.
#include <gtest/gtest.h>

#include "engine/animation/animation_controller.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

WorldSettings Fixture() {
  WorldSettings s = TestWorld::DefaultSettings();
  s.contentRoot = TEST_CONTENT_DIR;
  return s;
}

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimationTypes();
    character = Instantiate(*w.world.content().LoadTemplate("templates/character.template.json"));
    anim = character->GetComponent<AnimationController>();
    body = &character->Find("Body")->transform();
    arm = &character->Find("Body/Arm")->transform();
    lid = &character->Find("Lid")->transform();
  }
  TestWorld w{Fixture()};
  SceneObject* character = nullptr;
  AnimationController* anim = nullptr;
  Transform *body = nullptr, *arm = nullptr, *lid = nullptr;
};

TEST_F(AnimationTest, WalkBlendFollowsTheSpeedParameter) {
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->CurrentStateName(), "Move");
  w.Frame();
  EXPECT_EQ(body->localPosition().y, 0);
  static const int WALK_SPEED = AnimationController::StringToHash("WalkSpeed");
  anim->SetFloat(WALK_SPEED, 0.5f);
  w.Frame();
  EXPECT_NEAR(body->localPosition().y, 0.1f, 1e-5);
  anim->SetFloat("WalkSpeed", 3);
  w.Frame();
  EXPECT_NEAR(body->localPosition().y, 0.2f, 1e-5);
  EXPECT_FLOAT_EQ(anim->GetFloat(WALK_SPEED), 3);
}

TEST_F(AnimationTest, TriggersAreUsedUpByTheTransitionTheyFire) {
  anim->SetTrigger("Open");
  w.Frame();
  EXPECT_EQ(anim->CurrentStateName(), "Open");
  EXPECT_FALSE(anim->GetBool("Open"));  // consumed
  w.Seconds(1);
  EXPECT_NEAR(lid->localEulerAngles().x, 300, 1e-2);  // -60 degrees, held at the clip's end
  // A trigger that no transition can use stays set until one can.
  anim->SetTrigger("Open");
  w.Frames(3);
  EXPECT_TRUE(anim->GetBool("Open"));
  anim->ResetTrigger("Open");
  EXPECT_FALSE(anim->GetBool("Open"));
}

TEST_F(AnimationTest, BoolParameterSwitchesStatesBothWays) {
  anim->SetBool("Pressed", true);
  w.Frame();
  EXPECT_EQ(anim->CurrentStateName(), "Pressed");
  EXPECT_NEAR(character->transform().localScale().x, 0.8f, 1e-5);
  anim->SetBool("Pressed", false);
  w.Frame();
  EXPECT_EQ(anim->CurrentStateName(), "Move");
  EXPECT_EQ(character->transform().localScale().x, 1);  // back to the rest pose
}

TEST_F(AnimationTest, UpperLayerOverridesByItsWeight) {
  anim->SetTrigger("Chop");
  w.Frame();
  EXPECT_EQ(anim->CurrentStateName(1), "Swing");
  EXPECT_NEAR(arm->localEulerAngles().x, 0, 1e-3);  // weight 0: not seen
  anim->SetLayerWeight(1, 0.5f);
  w.Frame();
  EXPECT_NEAR(arm->localEulerAngles().x, 45, 1e-2);
  anim->SetLayerWeight(1, 1);
  w.Frame();
  EXPECT_NEAR(arm->localEulerAngles().x, 90, 1e-2);
  w.Seconds(0.5f);  // the swing has played out and left by its exit time
  EXPECT_EQ(anim->CurrentStateName(1), "Idle");
  EXPECT_NEAR(arm->localEulerAngles().x, 0, 1e-3);
}

TEST_F(AnimationTest, UnknownParametersWarnAndAreIgnored) {
  anim->SetTrigger("Jump");
  anim->SetFloat(12345, 1);
  w.Frame();
  EXPECT_EQ(w.log.Texts(LogLevel::Warning).size(), 2u);
  EXPECT_TRUE(w.log.Contains("Animation parameter \"Jump\" does not exist"));
  EXPECT_EQ(anim->CurrentStateName(), "Move");
}

}  // namespace
}  // namespace engine
