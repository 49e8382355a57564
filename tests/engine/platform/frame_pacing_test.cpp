#include "engine/platform/frame_pacing.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A loop that presents on time keeps a steady cadence from its first deadline, without drift.
TEST(FramePacingTest, OnTimeFramesKeepTheCadence) {
  double deadline = 10.0;
  for (int frame = 1; frame <= 60; ++frame) {
    deadline = NextFrameDeadline(deadline, deadline, 60);
    EXPECT_NEAR(deadline, 10.0 + frame / 60.0, 1e-9);
  }
}

struct PacingCase {
  const char* name;
  double deadline, now;
  int targetFrameRate;
  double expected;
};

TEST(FramePacingTest, NextDeadline) {
  const PacingCase cases[] = {
      {"early: the next frame waits", 1.0, 0.99, 50, 1.02},
      {"slightly late: catches up on the old cadence", 1.0, 1.2, 50, 1.02},
      {"late within the allowance: still catches up", 1.0, 1.26, 50, 1.02},
      {"far behind: starts again from now", 1.0, 5.0, 50, 5.0},
      {"no target: the deadline stays", 1.0, 5.0, 0, 1.0},
      {"platform default (-1): the deadline stays", 1.0, 5.0, -1, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(NextFrameDeadline(c.deadline, c.now, c.targetFrameRate), c.expected, 1e-9);
  }
}

// The web page's frame time: the gap between two animation-frame calls, and a 60th of a second
// for the first, which has nothing before it.
TEST(FramePacingTest, AnimationFrameElapsed) {
  EXPECT_FLOAT_EQ(AnimationFrameElapsed(-1, 12345.0), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(AnimationFrameElapsed(1000.0, 1016.5), 0.0165f);
  EXPECT_FLOAT_EQ(AnimationFrameElapsed(0.0, 250.0), 0.25f);  // a page clock may start at 0
}

}  // namespace
}  // namespace engine
