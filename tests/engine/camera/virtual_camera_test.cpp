// Virtual cameras and the driver: priorities, blends by rule, cuts, damping, impulses.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/camera/camera_driver.h"
#include "engine/camera/framing.h"
#include "engine/camera/impulse.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

// Most tests advance a small world frame by frame and read the outcome from the driver's
// transform, its Camera or the virtual camera's own state. The shared rig puts a driver on the
// main camera and two virtual cameras ten units apart on x, with the second switched off, so the
// first goes live and the driver's x tells how far a blend has come. Edits to the cameras reach
// the driver only once a frame or UpdateNow has run, so each test edits, advances, then checks.
struct Rig {
  TestWorld w;
  CameraDriver* driver;
  VirtualCamera* near;
  VirtualCamera* far;
  Rig() {
    auto* cam = w.Object("Main Camera");
    cam->AddComponent<Camera>();
    driver = cam->AddComponent<CameraDriver>();
    driver->defaultBlend = {BlendStyle::Linear, 1};
    near = w.Object("Near")->AddComponent<VirtualCamera>();
    near->transform().SetPosition({0, 0, 0});
    far = w.Object("Far")->AddComponent<VirtualCamera>();
    far->transform().SetPosition({10, 0, 0});
    far->lens.fieldOfView = 30;
    far->sceneObject().SetActive(false);
  }
  // Runs from 0 at Near to 10 at Far, so 5 means a blend halfway across.
  float x() const { return driver->transform().position().x; }
};

TEST(VirtualCameraTest, DriverBlendsToTheNewLiveCameraAndCuts) {
  Rig r;
  r.w.Frame();
  EXPECT_EQ(r.driver->LiveCamera(), r.near);
  EXPECT_EQ(r.x(), 0);  // the first camera is shown at once
  r.near->sceneObject().SetActive(false);
  r.far->sceneObject().SetActive(true);
  // Half of the one-second linear blend: x is 10 * 0.5 = 5, and the field of view is as far along
  // towards Far's 30.
  r.w.Seconds(0.5f);
  EXPECT_EQ(r.driver->LiveCamera(), r.far);
  EXPECT_TRUE(r.driver->IsBlending());
  EXPECT_NEAR(r.x(), 5, 0.2f);
  EXPECT_NEAR(r.driver->GetComponent<Camera>()->fieldOfView, 45, 1);
  // Brings the total to 1.1 s, past the blend's one second, so x can be compared exactly.
  r.w.Seconds(0.6f);
  EXPECT_FALSE(r.driver->IsBlending());
  EXPECT_EQ(r.x(), 10);
  // A cut: switched, updated at once and the blend dropped.
  r.far->sceneObject().SetActive(false);
  r.near->sceneObject().SetActive(true);
  r.driver->UpdateNow();
  // Has to follow UpdateNow, which picks Near and starts the default blend; dropped earlier, there
  // would be no blend to Near to end.
  r.driver->DropBlend();
  EXPECT_EQ(r.x(), 0);
  EXPECT_FALSE(r.driver->IsBlending());
}

TEST(VirtualCameraTest, PriorityThenLatestActivationPicksTheLiveCamera) {
  Rig r;
  r.far->sceneObject().SetActive(true);  // equal priority, activated later
  r.w.Frame();
  EXPECT_EQ(r.driver->LiveCamera(), r.far);
  r.near->priority = 20;
  r.w.Frame();
  EXPECT_EQ(r.driver->LiveCamera(), r.near);
  // Near still has priority 20, so this shows that a disabled component is passed over whatever
  // its priority.
  r.near->SetEnabled(false);
  r.w.Frame();
  EXPECT_EQ(r.driver->LiveCamera(), r.far);
}

TEST(VirtualCameraTest, BlendTableRulesPerCameraPair) {
  Rig r;
  r.driver->blends = {{"Near", "Far", {BlendStyle::Cut, 0}}, {"", "Near", {BlendStyle::Linear, 4}}};
  r.w.Frame();
  r.near->sceneObject().SetActive(false);
  r.far->sceneObject().SetActive(true);
  r.w.Frame();
  EXPECT_EQ(r.x(), 10);  // Near → Far cuts
  r.far->sceneObject().SetActive(false);
  r.near->sceneObject().SetActive(true);
  // One of four seconds: 10 * (1 - 1/4) = 7.5. The one-second default blend would already have
  // reached 0.
  r.w.Seconds(1);
  EXPECT_NEAR(r.x(), 7.5f, 0.1f);  // any → Near takes 4 s
}

TEST(VirtualCameraTest, DampedFollowIsFrameRateIndependentAndSnapsWhenInvalidated) {
  auto run = [](float frameTime) {
    WorldSettings s = TestWorld::DefaultSettings();
    s.fixedFrameTime = frameTime;
    TestWorld w(s);
    auto* target = w.Object("target");
    auto* cam = w.Object("cam");
    cam->AddComponent<Camera>();
    cam->AddComponent<CameraDriver>();
    auto* v = w.Object("v")->AddComponent<VirtualCamera>();
    v->follow = &target->transform();
    v->followOffset = {0, 5, -5};
    v->followDamping = 0.5f;
    w.Frame();
    EXPECT_EQ(v->state().position, (Vector3{0, 5, -5}));  // first pose: no damping
    target->transform().SetPosition({10, 0, 0});
    w.Seconds(0.5f);
    float x = v->state().position.x;
    // Forgets the pose that damping starts from, so the next frame lands on the target's x of 10
    // exactly, as the first frame did.
    v->InvalidatePreviousState();
    w.Frame();
    EXPECT_EQ(v->state().position.x, 10);
    return x;
  };
  float at60 = run(1.0f / 60), at20 = run(1.0f / 20);
  // Damping acts as a time constant: after 0.5 s at 0.5, the share left is exp(-0.5 / 0.5), about
  // 0.37, which puts x near 6.32. Thirty short steps and ten long ones must agree on it; a fixed
  // share per frame would not.
  EXPECT_NEAR(at60, 10 * (1 - std::exp(-1.0f)), 0.25f);
  EXPECT_NEAR(at60, at20, 0.05f);
}

TEST(VirtualCameraTest, ImpulseShakesTheListeningCameraAndDies) {
  Rig r;
  r.driver->sceneObject().AddComponent<ImpulseListener>();
  auto* source = r.w.Object("shaker")->AddComponent<ImpulseSource>();
  source->duration = 0.5f;
  r.w.Frame();
  source->GenerateImpulseAt({0, 0, 0}, {0, -1, 0});
  float maxY = 0;
  for (int i = 0; i < 20; ++i) {
    r.w.Frame();
    // The shake may swing either way along y, so the peak is taken from the absolute value on
    // every frame.
    maxY = std::max(maxY, std::fabs(r.driver->transform().position().y));
  }
  EXPECT_GT(maxY, 0.1f);
  r.w.Seconds(0.5f);
  // Exactly zero, because the shake must not accumulate in the driver's resting pose.
  EXPECT_EQ(r.driver->transform().position().y, 0);
  EXPECT_EQ(Impulses::Of(r.w.world).count(), 0u);
}

// On an upright screen a camera with a framing box keeps all of it in view inside its upright
// frame, looking down at its upright pitch (drawn with the main camera's widened view); on a
// wide screen it follows as usual.
TEST(VirtualCameraTest, UprightScreensFrameTheWholeBoxWideScreensFollow) {
  struct Case {
    Vector2 screen;
    bool framed;
  } cases[] = {{{720, 1560}, true}, {{1080, 1920}, true}, {{1920, 1080}, false}};
  // Spans y from 0.2 to 0.93, leaving the bottom fifth and the top 7% of the screen free.
  const Rect frame{0, 0.2f, 1, 0.73f};
  for (const Case& c : cases) {
    Rig r;
    r.w.world.input().SetScreenSize(c.screen);
    auto* camera = r.driver->GetComponent<Camera>();
    // At 720 by 1560 this widens the vertical view from 50 to about 70 degrees: tan(18°) / 0.46 is
    // about 0.70, the tangent of 35. Framing with the lens's own 50 would misjudge the distance.
    camera->minHorizontalFieldOfView = 36;
    auto* player = r.w.Object("Player");
    player->transform().SetPosition({6, 0, -4});
    r.near->follow = &player->transform();
    r.near->lookAt = &player->transform();
    r.near->followOffset = {0, 11, -11};
    r.near->lens.fieldOfView = 50;
    r.near->uprightPitch = 60;
    r.near->uprightFrame = frame;
    r.near->SetFramingBox(Bounds({0, 2, 3}, {24, 4, 20}));
    r.w.Frame();
    EXPECT_EQ(r.near->framing(), c.framed);
    if (!c.framed) {
      // The player's position plus the follow offset: (6, 0, -4) + (0, 11, -11). The framing box
      // has no say here.
      EXPECT_EQ(r.driver->transform().position(), (Vector3{6, 11, -15}));
      continue;
    }
    // Looking at the player from the follow offset would pitch 45 degrees, 11 down over 11 ahead,
    // so 60 shows that the upright pitch took over.
    EXPECT_NEAR(r.driver->transform().rotation().EulerAngles().x, 60, 0.1f);
    float best = 1;  // how far inside the frame the nearest corner stays
    for (int i = 0; i < 8; ++i) {
      // Bits 0, 1 and 2 of i choose the side on x, y and z. The corners lie half a unit outside
      // the box, as in 24 / 2 + 0.5 = 12.5, to include the padding.
      Vector3 corner{i & 1 ? 12.5f : -12.5f, i & 2 ? 4.5f : -0.5f, 3 + (i & 4 ? 10.5f : -10.5f)};
      Vector3 v = camera->WorldToViewportPoint(corner);
      EXPECT_GE(v.x, frame.xMin() - 1e-4f) << i;
      EXPECT_LE(v.x, frame.xMax() + 1e-4f) << i;
      EXPECT_GE(v.y, frame.yMin() - 1e-4f) << i;
      EXPECT_LE(v.y, frame.yMax() + 1e-4f) << i;
      best = std::min(
          {best, v.x - frame.xMin(), frame.xMax() - v.x, v.y - frame.yMin(), frame.yMax() - v.y});
    }
    EXPECT_LT(best, 0.02f) << "backed off no further than the box needs";
  }
}

// The parts of a framing list are each kept in view, and an empty list ends the framing.
TEST(VirtualCameraTest, FramingPartsKeepEachInViewAndAnEmptyListEndsIt) {
  Rig r;
  r.w.world.input().SetScreenSize({360, 780});
  auto* camera = r.driver->GetComponent<Camera>();
  r.near->uprightPitch = 64;
  r.near->uprightPitchRange = 10;
  std::vector<Bounds> parts{Bounds({-8, 2, 7}, {3, 4, 3}), Bounds({8, 2, 7}, {3, 4, 3}),
                            Bounds({0, 0.5f, -5}, {1, 1, 1})};
  r.near->SetFramingParts(parts);
  r.w.Frame();
  ASSERT_TRUE(r.near->framing());
  for (const Bounds& b : parts)
    for (Vector3 p : {b.Min(), b.Max()}) {
      // The depth test matters because a point behind the camera can still project to x and y
      // within 0..1.
      Vector3 v = camera->WorldToViewportPoint(p);
      EXPECT_TRUE(v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1 && v.z > 0) << v.x << " " << v.y;
    }
  // New parts are framed anew, the pitch chosen for them.
  Bounds deep({0, 2, 0}, {9, 5, 24});
  r.near->SetFramingBox(deep);
  r.w.Frame();
  FramingSettings settings;
  settings.pitch = 64;
  settings.pitchRange = 10;
  // Taken from the camera after the frame, so the direct FrameBoxes call works from the same view
  // as the driver; a different angle, aspect or padding would give another pose.
  settings.tanHalfVertical = std::tan(camera->VerticalFieldOfView() * 0.5f * math::DEG_TO_RAD);
  settings.aspect = camera->Aspect();
  settings.padding = r.near->framingPadding;
  FramedView expected = FrameBoxes({deep}, settings);
  EXPECT_NE(expected.pitch, 64);
  EXPECT_NEAR(r.driver->transform().rotation().EulerAngles().x, expected.pitch, 0.01f);
  EXPECT_LT(Vector3::Distance(r.driver->transform().position(), expected.position), 1e-3f);
  r.near->SetFramingParts({});
  // Holds without another frame, since the empty list takes effect at once.
  EXPECT_FALSE(r.near->framing());
}

// An upright frame that reaches off the screen is reported once, and the whole screen is used.
TEST(VirtualCameraTest, AnUprightFrameOffTheScreenIsReportedAndTheWholeScreenUsed) {
  Rig r;
  r.w.world.input().SetScreenSize({360, 780});
  auto* camera = r.driver->GetComponent<Camera>();
  r.near->uprightPitch = 64;
  // Reaches 0.5 + 0.8 = 1.3 on both axes, past the screen's edge at 1.
  r.near->uprightFrame = {0.5f, 0.5f, 0.8f, 0.8f};
  Bounds box({0, 2, 0}, {18, 4, 12});
  r.near->SetFramingBox(box);
  // Several frames, so that a warning repeated on each would show up as a count above one.
  r.w.Frames(3);
  EXPECT_EQ(r.w.log.Texts(LogLevel::Warning).size(), 1u);
  EXPECT_TRUE(r.w.log.Contains("'Near': uprightFrame [0.5"));
  float x0 = 1, x1 = 0;
  for (int i = 0; i < 8; ++i) {
    // Half a unit of padding per side, without which the corners would stop short of the screen
    // edges checked below.
    Vector3 e = box.extents + Vector3{0.5f, 0.5f, 0.5f};
    Vector3 v = camera->WorldToViewportPoint(
        box.center + Vector3{i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z});
    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
  }
  EXPECT_NEAR(x0, 0, 1e-3f);
  EXPECT_NEAR(x1, 1, 1e-3f);
}

}  // namespace
}  // namespace engine
