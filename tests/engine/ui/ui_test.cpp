// Screen UI without a GPU: layout, button hits, fills and discs, read from the draw lists.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/screen_group.h"
#include "engine/ui/screen_image.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Sets up a world with one canvas at a chosen pixel size, then checks what that canvas lays out,
// hits and draws. Input tests queue pointer or touch samples and run frames, because a sample
// reaches the buttons only when a frame processes it. Drawing tests call DrawOverlay directly and
// read positions or alphas from the vertices. Pointer and vertex positions are in pixels, element
// sizes and offsets in canvas units.
struct Screen {
  TestWorld w;
  Canvas* canvas;
  explicit Screen(Vector2 pixels = {1080, 1920}) {
    w.world.input().SetScreenSize(pixels);
    canvas = w.Object("Canvas")->AddComponent<Canvas>();
  }
  // An element anchored at `anchor` of its parent with the given size and pivot.
  SceneObject* Element(Vector2 anchor, Vector2 size, Vector2 pivot = {0.5f, 0.5f},
                       SceneObject* parent = nullptr, Vector2 offset = {}) {
    auto* o = w.Object("Element", parent ? parent : &canvas->sceneObject());
    auto* layout = o->AddComponent<RectLayout>();
    layout->anchorMin = layout->anchorMax = anchor;
    layout->size = size;
    layout->pivot = pivot;
    // The local position is the offset from the anchor point to the pivot, in canvas units, so {}
    // puts the pivot exactly on the anchor.
    o->transform().SetLocalPosition({offset.x, offset.y, 0});
    return o;
  }
  Button* AddButton(SceneObject* o, int* clicks) {
    auto* b = o->AddComponent<Button>();
    b->onClick.AddListener(Delegate<void()>::FromFunction([clicks] { ++*clicks; }));
    return b;
  }
  void Click(Vector2 down, Vector2 up) {
    w.world.input().QueuePointer(down, true);
    w.Frame();
    w.world.input().QueuePointer(up, false);
    w.Frame();
  }
};

void ExpectRect(Rect r, float x, float y, float width, float height) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, width, 1e-3f);
  EXPECT_NEAR(r.height, height, 1e-3f);
}

TEST(CanvasTest, LayoutKeepsCornersAndStretchesInPortraitAndLandscape) {
  struct Case {
    Vector2 screen;
    Vector2 canvasSize;
  } cases[] = {
      {{1080, 1920}, {1080, 1920}}, {{1920, 1080}, {1920, 1080}}, {{540, 960}, {1080, 1920}}};
  // The canvas scales its short side to 1080 units: 540 × 960 pixels become 1080 × 1920 units at
  // two units per pixel, and the landscape screen keeps 1920 × 1080.
  for (auto& c : cases) {
    Screen s(c.screen);
    EXPECT_NEAR(s.canvas->size().x, c.canvasSize.x, 1e-2f);
    EXPECT_NEAR(s.canvas->size().y, c.canvasSize.y, 1e-2f);
    // A counter in the top right corner, 20 units in.
    auto* counter = s.Element({1, 1}, {200, 80}, {1, 1}, nullptr, {-20, -20});
    // Pivot and anchor are both the top right corner, so the right edge is at width - 20 and the
    // left edge 200 further in. At 1080 × 1920 that gives x 860, y 1820.
    ExpectRect(s.canvas->RectOf(*counter), c.canvasSize.x - 220, c.canvasSize.y - 100, 200, 80);
    // A bar stretched along the bottom with 40 units of margin on each side.
    auto* bar = s.w.Object("Bar", &s.canvas->sceneObject());
    auto* layout = bar->AddComponent<RectLayout>();
    layout->anchorMin = {0, 0};
    layout->anchorMax = {1, 0};
    layout->pivot = {0.5f, 0};
    // With the anchors apart, size is added to the span between them: 1080 - 80 = 1000 wide. The
    // vertical anchors coincide, so 60 is the plain height.
    layout->size = {-80, 60};
    ExpectRect(s.canvas->RectOf(*bar), 40, 0, c.canvasSize.x - 80, 60);
    // A child without its own layout follows its parent, moved by its local position.
    auto* knob = s.w.Object("Knob", counter);
    knob->transform().SetLocalPosition({10, -5, 0});
    Rect parent = s.canvas->RectOf(*counter);
    ExpectRect(s.canvas->RectOf(*knob), parent.x + 10, parent.y - 5, 200, 80);
  }
}

TEST(ButtonTest, AClickThatLandsOnTheButtonFiresItOnce) {
  Screen s({1080, 1920});
  int clicks = 0;
  // Covers x 390 to 690 and y 900 to 1020, in pixels as well as units on this screen, so the
  // release at (545, 970) below is still inside.
  auto* b = s.AddButton(s.Element({0.5f, 0.5f}, {300, 120}), &clicks);
  s.Click({540, 960}, {545, 970});
  EXPECT_EQ(clicks, 1);
  s.Click({540, 1200}, {540, 1200});  // above it
  EXPECT_EQ(clicks, 1);
  s.Click({540, 960}, {540, 1500});  // pressed, then dragged off before lifting
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b->pressed());
  b->interactable = false;
  s.Click({540, 960}, {540, 960});
  EXPECT_EQ(clicks, 1);
}

// A quick click or tap goes down and up between two frames; two quick ones in one frame are two
// clicks, the second a frame later. The finger on the button is claimed, one beside it is not.
TEST(ButtonTest, PressAndReleaseWithinOneFrameClickAndNoPressIsLost) {
  struct Case {
    const char* name;
    bool touch;
    int presses;  // down and up pairs queued before one frame
  } cases[] = {{"mouse click", false, 1},
               {"tap", true, 1},
               {"double click", false, 2},
               {"double tap", true, 2}};
  for (const Case& c : cases) {
    // A new world per case starts the counter at zero and keeps the touches of one case from
    // switching off the mouse in the next.
    Screen s({1080, 1920});
    int clicks = 0;
    s.AddButton(s.Element({0.5f, 0.5f}, {300, 120}), &clicks);
    bool claimed = false;
    // Latches the claim while the frame runs, since a finger that goes down and up at once may be
    // gone from the list afterwards.
    s.w.world.input().fingerUpdate.AddListener(Delegate<void(const Finger&)>::FromFunction(
        [&](const Finger& f) { claimed = claimed || f.claimed; }));
    for (int i = 0; i < c.presses; ++i) {
      if (c.touch) {
        s.w.world.input().QueueTouch(1, {540, 960}, true);
        s.w.world.input().QueueTouch(1, {540, 960}, false);
      } else {
        s.w.world.input().QueuePointer({540, 960}, true);
        s.w.world.input().QueuePointer({540, 960}, false);
      }
    }
    s.w.Frame();
    EXPECT_EQ(clicks, 1) << c.name;
    EXPECT_TRUE(claimed) << c.name;
    // Only the second pair of a double click is still waiting here. A single click must not fire
    // again, so its count stays at 1.
    s.w.Frame();
    EXPECT_EQ(clicks, c.presses) << c.name;
    s.w.Frame();
    EXPECT_EQ(clicks, c.presses) << c.name;
    EXPECT_TRUE(s.w.world.input().fingers().empty()) << c.name;
  }
  Screen s({1080, 1920});
  int clicks = 0;
  s.AddButton(s.Element({0.5f, 0.5f}, {300, 120}), &clicks);
  bool claimed = false;
  s.w.world.input().fingerUpdate.AddListener(Delegate<void(const Finger&)>::FromFunction(
      [&](const Finger& f) { claimed = claimed || f.claimed; }));
  s.Click({100, 100}, {100, 100});
  EXPECT_FALSE(claimed) << "a finger beside every button is nobody's";
  EXPECT_EQ(clicks, 0);
}

TEST(ButtonTest, TouchesPressButtonsAndTheTopmostWins) {
  Screen s({540, 960});  // half-size screen: each pixel is two canvas units
  int under = 0, over = 0, other = 0;
  s.AddButton(s.Element({0.5f, 0.5f}, {400, 400}), &under);
  s.AddButton(s.Element({0.5f, 0.5f}, {200, 200}), &over);  // later sibling: drawn on top
  // Spans 0 to 50 pixels from the lower left corner, so the touch at (10, 10) below falls inside
  // it and only the inactive object explains the miss.
  auto* hidden = s.Element({0, 0}, {100, 100}, {0, 0});
  s.AddButton(hidden, &other);
  hidden->SetActive(false);

  s.w.world.input().QueueTouch(3, {270, 480}, true);
  s.w.Frame();
  EXPECT_TRUE(s.canvas->ButtonAt({270, 480}) != nullptr);
  s.w.world.input().QueueTouch(3, {270, 480}, false);
  s.w.Frame();
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);

  s.Click({270 + 75, 480}, {270 + 75, 480});  // 150 units right of centre: only the big one
  EXPECT_EQ(under, 0) << "the mouse stopped being a finger once touches arrived";
  // The same spot by touch: 75 pixels are 150 units, past the small button's 100 but within the
  // big one's 200.
  s.w.world.input().QueueTouch(4, {270 + 75, 480}, true);
  s.w.Frame();
  s.w.world.input().QueueTouch(4, {270 + 75, 480}, false);
  s.w.Frame();
  EXPECT_EQ(under, 1);
  s.w.world.input().QueueTouch(5, {10, 10}, true);
  s.w.Frame();
  s.w.world.input().QueueTouch(5, {10, 10}, false);
  s.w.Frame();
  EXPECT_EQ(other, 0) << "a button on an inactive object is not hit";
}

TEST(ScreenImageTest, FillsCutTheRectangleAndClampTheAmount) {
  Screen s({1000, 1000});
  // Makes one unit one pixel. With a short side of 1080 units, the 200 units would come out about
  // 185 pixels wide on this screen.
  s.canvas->referenceShortSide = 1000;
  auto* image = s.Element({0.5f, 0.5f}, {200, 100})->AddComponent<ScreenImage>();
  DrawList list;
  auto drawnBounds = [&] {
    list.Clear();
    s.canvas->DrawOverlay(list, {1000, 1000});
    Rect b{1e9f, 1e9f, -2e9f, -2e9f};
    float x1 = -1e9f, y1 = -1e9f;
    for (auto& v : list.vertices()) {
      b.x = std::min(b.x, v.position.x);
      b.y = std::min(b.y, v.position.y);
      x1 = std::max(x1, v.position.x);
      y1 = std::max(y1, v.position.y);
    }
    // An empty list would leave the huge start values in the bounds, so it is reported as a zero
    // rectangle.
    return list.vertices().empty() ? Rect{} : Rect{b.x, b.y, x1 - b.x, y1 - b.y};
  };
  ExpectRect(drawnBounds(), 400, 450, 200, 100);
  image->fillMethod = FillMethod::Horizontal;
  // A quarter of 200 is 50: x 400 to 450 from the start, and 550 to 600 once fillFromEnd is set.
  image->SetFillAmount(0.25f);
  ExpectRect(drawnBounds(), 400, 450, 50, 100);
  image->fillFromEnd = true;
  ExpectRect(drawnBounds(), 550, 450, 50, 100);
  image->fillMethod = FillMethod::Vertical;
  image->fillFromEnd = false;
  image->SetFillAmount(3);
  EXPECT_EQ(image->fillAmount(), 1.0f);
  ExpectRect(drawnBounds(), 400, 450, 200, 100);
  // Clamps to 0, and an empty fill emits no vertices at all rather than a quad without width.
  image->SetFillAmount(-1);
  EXPECT_TRUE(drawnBounds().width == 0 && list.vertices().empty());
  image->fillMethod = FillMethod::Radial360;
  image->SetFillAmount(0.5f);  // the right half, clockwise from the top
  ExpectRect(drawnBounds(), 500, 450, 100, 100);
}

TEST(DiscTest, RadiusIsInCanvasUnits) {
  Screen s({540, 960});  // 0.5 pixels per unit
  // The element itself has no size, so the drawn extent comes from radius alone: 100 units × 0.5 =
  // 50 pixels from the centre.
  auto* disc = s.Element({0.5f, 0.5f}, {0, 0})->AddComponent<Disc>();
  disc->radius = 100;
  DrawList list;
  s.canvas->DrawOverlay(list, {540, 960});
  ASSERT_FALSE(list.empty());
  float far = 0;
  for (auto& v : list.vertices())
    far = std::max(far, (Vector2{v.position.x, v.position.y} - Vector2{270, 480}).Magnitude());
  EXPECT_NEAR(far, 50, 1e-3f);
}

TEST(ScreenGroupTest, OpacityMultipliesDownTheTreeAndZeroDrawsNothing) {
  Screen s({1000, 1000});
  auto* outer = s.Element({0.5f, 0.5f}, {400, 400});
  auto* inner = s.Element({0.5f, 0.5f}, {200, 200}, {0.5f, 0.5f}, outer);
  auto* image = inner->AddComponent<ScreenImage>();
  image->color = {1, 1, 1, 0.8f};
  auto* beside = s.Element({0.1f, 0.1f}, {10, 10})->AddComponent<ScreenImage>();
  auto* outerGroup = outer->AddComponent<ScreenGroup>();
  auto* innerGroup = inner->AddComponent<ScreenGroup>();
  auto alphas = [&] {
    DrawList list;
    s.canvas->DrawOverlay(list, {1000, 1000});
    std::vector<float> out;
    for (auto& v : list.vertices()) out.push_back(v.color.a);
    return out;
  };
  outerGroup->SetAlpha(0.5f);
  innerGroup->SetAlpha(0.5f);
  // Vertices follow tree order: outer was created before beside, so the first six belong to the
  // image inside both groups.
  auto a = alphas();
  ASSERT_EQ(a.size(), 12u);                                 // two quads of two triangles
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(a[i], 0.2f);  // 0.8 × 0.5 × 0.5
  for (int i = 6; i < 12; ++i) EXPECT_FLOAT_EQ(a[i], 1.0f) << "outside the groups";
  outerGroup->SetAlpha(0);
  EXPECT_EQ(alphas().size(), 6u);
  // Clamps to 1, so the opacity below is 1 × 0.5. OpacityOf covers the groups and leaves out the
  // image's own 0.8.
  outerGroup->SetAlpha(7);
  EXPECT_EQ(outerGroup->alpha(), 1.0f);
  EXPECT_FLOAT_EQ(ScreenGroup::OpacityOf(*inner), 0.5f);
  (void)beside;
}

TEST(CanvasTest, PlacesAnElementsPivotOnAScreenPoint) {
  Screen s({540, 960});  // 0.5 pixels per unit
  auto* parent = s.Element({0.2f, 0.3f}, {300, 300}, {0, 0});
  auto* child = s.Element({1, 1}, {50, 50}, {0.5f, 0.5f}, parent, {7, -3});
  s.canvas->PlaceAtScreenPoint(*parent, {100, 200});
  // The parent is placed first, since moving it later would carry the child along. It now spans
  // (200, 400) to (500, 700) in units, and the child hangs on its top right corner, so reaching
  // (666, 888) takes an offset of (166, 188).
  s.canvas->PlaceAtScreenPoint(*child, {333, 444});
  Vector2 p = s.canvas->ScreenPointOf(*parent), c = s.canvas->ScreenPointOf(*child);
  EXPECT_NEAR(p.x, 100, 1e-3f);
  EXPECT_NEAR(p.y, 200, 1e-3f);
  EXPECT_NEAR(c.x, 333, 1e-3f);
  EXPECT_NEAR(c.y, 444, 1e-3f);
}

}  // namespace
}  // namespace engine
