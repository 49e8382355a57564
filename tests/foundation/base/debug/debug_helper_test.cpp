/*
 * Reads drawn segments back from the world's DebugLines history and checks their position,
 * duration and depth flag. Edges are found by index, so the drawing order is part of what is
 * tested: four front edges, four back edges, then four joining ones, and for a box cast eight
 * sweep lines ahead of both boxes. The drawing calls take no world, so a TestWorld is created
 * before them.
 */
#include "foundation/base/debug/debug_helper.h"

#include <gtest/gtest.h>

#include "engine/core/debug_lines.h"
#include "tests/testing/test_world.h"

namespace Kavel::Base {
namespace {

using engine::DebugLine;
using engine::DebugLines;
using engine::Quaternion;
using engine::Vector3;

TEST(DebugHelper, AUnitBoxDrawsTwelveEdgesFrontFaceFirst) {
  engine::testing::TestWorld w;
  DebugHelper::DrawBox(Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), engine::Color::Red(), 2, true);
  const auto& lines = DebugLines::Of(w.world).History();
  ASSERT_EQ(lines.size(), 12u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[static_cast<size_t>(i)].from.z, -0.5f);  // front face at z = -0.5
    EXPECT_EQ(lines[static_cast<size_t>(i)].to.z, -0.5f);
    EXPECT_EQ(lines[static_cast<size_t>(i + 4)].from.z, 0.5f);  // back face at z = 0.5
  }
  EXPECT_EQ(lines[0].from, (Vector3{-0.5f, 0.5f, -0.5f}));  // front top left → top right
  EXPECT_EQ(lines[0].to, (Vector3{0.5f, 0.5f, -0.5f}));
  EXPECT_EQ(lines[8].from.z, -0.5f);  // the joining edges
  EXPECT_EQ(lines[8].to.z, 0.5f);
  EXPECT_EQ(lines[0].duration, 2);
  EXPECT_TRUE(lines[0].depthTest);
}

TEST(DebugHelper, HalfTurnSwapsFrontAndBack) {
  DebugHelper::DebugBox b({1, 0, 0}, {1, 2, 3}, Quaternion::Euler(0, 180, 0));
  // The local front top left corner (-1, 2, -3) turns to (1, 2, 3) about y; adding the origin (1,
  // 0, 0) gives x = 2 and z = 3.
  EXPECT_NEAR(b.frontTopLeft().z, 3, 1e-5f);
  EXPECT_NEAR(b.backTopLeft().z, -3, 1e-5f);
  EXPECT_NEAR(b.frontTopLeft().x, 1 + 1, 1e-5f);
  EXPECT_EQ(b.localBackBottomRight(), -b.localFrontTopLeft);
}

TEST(DebugHelper, BoxCastDrawsEightSweepLinesThenBothBoxes) {
  engine::testing::TestWorld w;
  DebugHelper::DrawBoxCastBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Quaternion::Identity(), {0, 0, 2}, 4,
                              engine::Color::Green());
  const auto& lines = DebugLines::Of(w.world).History();
  ASSERT_EQ(lines.size(), 8u + 24u);
  for (size_t i = 0; i < 8; ++i) {
    // The direction has length 2 and the distance is 4, yet the sweep is 4 long, not 8: the
    // direction counts only as a heading.
    EXPECT_NEAR((lines[i].to - lines[i].from).z, 4, 1e-5f);
    EXPECT_TRUE(lines[i].depthTest);
    EXPECT_EQ(lines[i].duration, 0);
  }
  EXPECT_FALSE(lines[8].depthTest);
  EXPECT_EQ(lines[8].from.z, -0.5f);  // start box
  // Index 20 is 8 sweep lines plus the 12 edges of the start box; its front face lies at -0.5 + 4
  // = 3.5.
  EXPECT_EQ(lines[20].from.z, 3.5f);  // end box
  // Zero direction: both boxes in one place and zero-length sweep lines.
  DebugLines::Of(w.world).Clear();
  // The reference taken above still shows the history, so without the Clear the indices below
  // would find the first cast's lines.
  DebugHelper::DrawBoxCastBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Quaternion::Identity(),
                              Vector3::Zero(), 4, engine::Color::Green());
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(lines[i].from, lines[i].to);
  for (size_t i = 8; i < 20; ++i) EXPECT_EQ(lines[i].from, lines[i + 12].from);
}

}  // namespace
}  // namespace Kavel::Base
