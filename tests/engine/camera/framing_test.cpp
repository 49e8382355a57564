// Framing a box: every corner of the box inside the frame, the box filling it as far as the
// screen's shape allows, checked by projecting the corners through a camera at the framed pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/camera/framing.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// A camera showing a framed view on a screen of the given size.
struct Shot {
  TestWorld w;
  Camera* camera;
  explicit Shot(Vector2 screen, float fieldOfView) {
    w.world.input().SetScreenSize(screen);
    camera = w.Object("cam")->AddComponent<Camera>();
    camera->fieldOfView = fieldOfView;
  }
  FramingSettings Settings(float pitch, float range) const {
    FramingSettings s;
    s.pitch = pitch;
    s.pitchRange = range;
    s.tanHalfVertical = std::tan(camera->fieldOfView * 0.5f * math::DEG_TO_RAD);
    s.aspect = camera->Aspect();
    return s;
  }
  // The boxes' corners on screen (viewport units, 0..1): their least and greatest x and y.
  Rect Show(const FramedView& view, const std::vector<Bounds>& boxes) {
    camera->transform().SetPositionAndRotation(view.position, view.rotation);
    float x0 = 2, x1 = -1, y0 = 2, y1 = -1;
    for (const Bounds& box : boxes)
      for (int i = 0; i < 8; ++i) {
        Vector3 e = box.extents;
        Vector3 v = camera->WorldToViewportPoint(
            box.center + Vector3{i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z});
        EXPECT_GT(v.z, 0) << "corner " << i << " behind the camera";
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y),
        y1 = std::max(y1, v.y);
      }
    return Rect::MinMaxRect(x0, y0, x1, y1);
  }
};

constexpr float EDGE = 1e-4f;  // viewport units a corner may sit past an edge (rounding)

bool Inside(const Rect& shown, const Rect& frame) {
  return shown.xMin() >= frame.xMin() - EDGE && shown.xMax() <= frame.xMax() + EDGE &&
         shown.yMin() >= frame.yMin() - EDGE && shown.yMax() <= frame.yMax() + EDGE;
}

// Level shapes on phones and a tablet: every box whole inside the frame, the box filling it edge
// to edge in the direction that binds and at least the stated share in the other.
TEST(FramingTest, TheBoxesStayWholeInTheFrameAndFillItAsTheScreenAllows) {
  const Rect whole{0, 0, 1, 1}, belowTheHud{0.02f, 0.2f, 0.96f, 0.73f};
  struct Case {
    const char* name;
    std::vector<Bounds> parts;
    Vector2 screen;
    Rect frame;
    float width, height;  // least shares of the frame's width and height covered
  } cases[] = {
      // Wider than deep on an upright phone: across binds, looking down shows the depth taller.
      {"wide level, phone", {Bounds({0, 2, 0}, {18, 5, 13})}, {360, 780}, whole, 0.99f, 0.28f},
      {"wide level, phone, below the heads-up display",
       {Bounds({0, 2, 0}, {18, 5, 13})},
       {360, 780},
       belowTheHud,
       0.99f,
       0.4f},
      {"wide level, tall phone",
       {Bounds({0, 2, 0}, {18, 5, 13})},
       {720, 1600},
       whole,
       0.99f,
       0.27f},
      // Deep enough to fill an upright phone both ways once the pitch has turned.
      {"deep level, phone", {Bounds({0, 2, 0}, {9, 5, 24})}, {360, 780}, whole, 0.98f, 0.9f},
      {"small level, tablet", {Bounds({0, 1.5f, 0}, {10, 4, 9})}, {768, 1024}, whole, 0.99f, 0.55f},
      // Parts apart: two buildings at the back, piles at the sides, a chest at the front.
      {"parts apart, phone",
       {Bounds({-6, 2, 7}, {4, 4, 3}), Bounds({6, 2, 7}, {4, 4, 3}),
        Bounds({-6, 0.5f, 0}, {3, 1, 3}), Bounds({6, 0.5f, 0}, {3, 1, 3}),
        Bounds({0, 0.4f, -4}, {1, 0.8f, 1})},
       {360, 780},
       belowTheHud,
       0.99f,
       0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shot s(c.screen, 70);
    FramingSettings settings = s.Settings(64, 10);
    settings.frame = c.frame;
    FramedView view = FrameBoxes(c.parts, settings);
    Rect shown = s.Show(view, c.parts);
    EXPECT_TRUE(Inside(shown, c.frame))
        << shown.xMin() << ".." << shown.xMax() << " × " << shown.yMin() << ".." << shown.yMax();
    float width = shown.width / c.frame.width, height = shown.height / c.frame.height;
    EXPECT_GE(width, c.width);
    EXPECT_GE(height, c.height);
    EXPECT_GE(std::max(width, height), 0.99f) << "backed off further than the boxes need";
    EXPECT_NEAR(view.fill.x, width, 0.01f);
    EXPECT_NEAR(view.fill.y, height, 0.01f);
  }
}

// Parts far apart frame tighter as boxes of their own than as the one box round them: the box's
// empty near corners no longer hold the view back.
TEST(FramingTest, PartsApartFrameNearerThanTheirHull) {
  std::vector<Bounds> parts{Bounds({-7, 2, 7}, {3, 4, 3}), Bounds({7, 2, 7}, {3, 4, 3}),
                            Bounds({0, 0.5f, -4}, {1, 1, 1})};
  Bounds hull = parts[0];
  for (const Bounds& b : parts) hull.Encapsulate(b);
  Shot s({360, 780}, 70);
  FramedView apart = FrameBoxes(parts, s.Settings(64, 0)),
             together = FrameBox(hull, s.Settings(64, 0));
  EXPECT_LT(apart.distance, together.distance * 0.9f);
  EXPECT_TRUE(Inside(s.Show(apart, parts), {0, 0, 1, 1}));
}

// Without a range the pitch is the preferred one; with one, it turns where that fills the frame
// better, and stays within the range.
TEST(FramingTest, ThePitchTurnsWithinItsRangeOnlyToFillMore) {
  struct Case {
    Bounds box;
    Vector2 screen;
  } cases[] = {{Bounds({0, 2, 0}, {9, 5, 24}), {360, 780}},
               {Bounds({0, 2, 0}, {9, 5, 24}), {768, 1024}},
               {Bounds({0, 1.5f, 0}, {10, 4, 9}), {768, 1024}}};
  for (const Case& c : cases) {
    Shot s(c.screen, 70);
    FramedView fixed = FrameBox(c.box, s.Settings(64, 0)),
               turned = FrameBox(c.box, s.Settings(64, 15));
    EXPECT_EQ(fixed.pitch, 64);
    EXPECT_NE(turned.pitch, 64);
    EXPECT_LE(std::abs(turned.pitch - 64), 15);
    EXPECT_GT(turned.fill.x * turned.fill.y, fixed.fill.x * fixed.fill.y * 1.02f);
    EXPECT_NEAR(turned.rotation.EulerAngles().x, turned.pitch, 0.01f);
  }
}

// Where the box leaves room, the view slides towards the aim point as far as its share says,
// never so far that the box leaves the frame, and without moving nearer, farther or turning.
TEST(FramingTest, TheViewSlidesTowardsTheAimAndKeepsTheBox) {
  Bounds box({0, 2, 0}, {18, 5, 13});
  Shot s({360, 780}, 70);
  FramedView still = FrameBox(box, s.Settings(64, 10));
  auto aimY = [&](const FramedView& v, Vector3 aim) {
    s.camera->transform().SetPositionAndRotation(v.position, v.rotation);
    return s.camera->WorldToViewportPoint(aim).y;
  };
  struct Case {
    Vector3 aim;
    float share;
  } cases[] = {{{2, 0, -6}, 1},  {{2, 0, -6}, 0.5f}, {{-3, 0, 6}, 1},
               {{0, 0, -40}, 1}, {{0, 0, 40}, 1},    {{0, 0, -6}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "aim z " << c.aim.z << " share " << c.share);
    FramingSettings settings = s.Settings(64, 10);
    settings.aimShare = c.share;
    FramedView slid = FrameBox(box, settings, &c.aim);
    EXPECT_EQ(slid.pitch, still.pitch);
    EXPECT_NEAR(slid.distance, still.distance, 1e-3f);
    EXPECT_TRUE(Inside(s.Show(slid, {box}), {0, 0, 1, 1}));
    float before = std::abs(aimY(still, c.aim) - 0.5f), after = std::abs(aimY(slid, c.aim) - 0.5f);
    if (c.share == 0) {
      EXPECT_LT(Vector3::Distance(slid.position, still.position), 1e-3f);
    } else {
      EXPECT_LT(after, before - 0.01f);
    }
  }
  // Fully shared, an aim point inside the room shows in the middle of the frame.
  FramingSettings settings = s.Settings(64, 10);
  settings.aimShare = 1;
  Vector3 aim{0, 0, -2};
  EXPECT_NEAR(aimY(FrameBox(box, settings, &aim), aim), 0.5f, 1e-3f);
}

TEST(FramingTest, ASmallBoxIsFramedNoNearerThanTheLeastDistance) {
  Bounds box({0, 0.5f, 0}, {1, 1, 1});
  Shot s({360, 780}, 70);
  FramingSettings settings = s.Settings(64, 0);
  EXPECT_LT(FrameBox(box, settings).distance, 5);
  settings.minDistance = 12;
  FramedView view = FrameBox(box, settings);
  EXPECT_NEAR(view.distance, 12, 1e-3f);
  EXPECT_TRUE(Inside(s.Show(view, {box}), {0, 0, 1, 1}));
}

}  // namespace
}  // namespace engine
