// Easing curves: ends, known midpoints and the overshooting curves.
#include <gtest/gtest.h>

#include "engine/tween/ease.h"

namespace engine {
namespace {

TEST(EaseTest, EveryCurveRunsFromZeroToOne) {
  for (auto& [name, ease] : EnumNames<Ease>::entries) {
    if (ease == Ease::Custom) continue;
    EXPECT_NEAR(EaseValue(ease, 0), 0, 1e-6) << name;
    EXPECT_NEAR(EaseValue(ease, 1), 1, 1e-6) << name;
  }
}

TEST(EaseTest, TableOfValues) {
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.5f, 0.5f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::InOutExpo, 0.25f, 0.015625f},
      {Ease::InCirc, 0.6f, 0.2f},
      {Ease::OutCirc, 0.4f, 0.8f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::InOutBack, 0.5f, 0.5f},
      // Overshoot: the back curves leave the 0..1 range on the way.
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      // Elastic, amplitude 1, period 0.3: the first crest half a period after the start.
      {Ease::OutElastic, 0.15f, 1.3535534f},
      {Ease::InElastic, 0.85f, -0.3535534f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5)
        << static_cast<int>(c.ease) << " at " << c.t;
  // A larger overshoot goes further.
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f, 5), EaseValue(Ease::InBack, 0.3f));
}

}  // namespace
}  // namespace engine
