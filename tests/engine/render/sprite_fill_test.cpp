// A world sprite with a fill draws only that share of itself, from its left edge (a progress bar
// in the world), with the picture cut the same way.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

TEST(SpriteFillTest, AFillCutsTheQuadFromTheLeft) {
  testing::TestWorld t;
  auto* o = t.Object("Bar");
  o->transform().SetPosition({10, 2, 0});
  auto* bar = o->AddComponent<SpriteRenderer>();
  bar->size = {4, 1};
  Vector3 c[4];
  Rect uv;
  ASSERT_TRUE(bar->Quad({}, {}, c, uv));
  EXPECT_NEAR(c[0].x, 8, 1e-5f);
  EXPECT_NEAR(c[1].x, 12, 1e-5f);
  bar->SetFillAmount(0.25f);
  ASSERT_TRUE(bar->Quad({}, {}, c, uv));
  EXPECT_NEAR(c[0].x, 8, 1e-5f);
  EXPECT_NEAR(c[1].x, 9, 1e-5f);
  EXPECT_NEAR(c[2].y, 2.5f, 1e-5f);
  EXPECT_FLOAT_EQ(uv.width, 0.25f);
  bar->SetFillAmount(-3);
  EXPECT_FALSE(bar->Quad({}, {}, c, uv));
  bar->SetFillAmount(9);
  EXPECT_EQ(bar->fillAmount(), 1.0f);
}

}  // namespace
}  // namespace engine
