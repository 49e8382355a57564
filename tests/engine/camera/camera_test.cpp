// Cameras: projection between world and screen, and the main camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

TEST(CameraTest, WorldAndScreenPointsRoundTrip) {
  TestWorld w;
  w.world.input().SetScreenSize({800, 600});
  auto* o = w.Object("cam");
  auto* cam = o->AddComponent<Camera>();
  o->transform().SetPositionAndRotation({0, 10, -10}, Quaternion::Euler(45, 0, 0));
  // A point straight ahead lands in the middle of the screen.
  Vector3 ahead = o->transform().position() + o->transform().forward() * 7;
  Vector3 s = cam->WorldToScreenPoint(ahead);
  EXPECT_NEAR(s.x, 400, 1e-2);
  EXPECT_NEAR(s.y, 300, 1e-2);
  EXPECT_NEAR(s.z, 7, 1e-4);
  // Right of the camera is right on the screen; up is up.
  EXPECT_GT(cam->WorldToScreenPoint(ahead + o->transform().right()).x, 400);
  EXPECT_GT(cam->WorldToScreenPoint(ahead + o->transform().up()).y, 300);
  Vector3 back = cam->ScreenToWorldPoint({123, 456, 9});
  Vector3 again = cam->WorldToScreenPoint(back);
  EXPECT_NEAR(again.x, 123, 1e-2);
  EXPECT_NEAR(again.y, 456, 1e-2);
  EXPECT_NEAR(again.z, 9, 1e-3);
  Ray r = cam->ScreenPointToRay({400, 300});
  EXPECT_NEAR(Vector3::Dot(r.direction, o->transform().forward()), 1, 1e-5);
}

TEST(CameraTest, AnUprightScreenWidensTheViewToItsLeastWidth) {
  TestWorld w;
  auto* o = w.Object("cam");
  auto* cam = o->AddComponent<Camera>();
  cam->fieldOfView = 50;
  cam->minHorizontalFieldOfView = 36;
  // A point 18 degrees right of straight ahead sits on the right edge of an upright screen.
  Vector3 edge = Quaternion::Euler(0, 18, 0) * Vector3{0, 0, 10};
  w.world.input().SetScreenSize({540, 1170});
  EXPECT_GT(cam->VerticalFieldOfView(), 50);
  EXPECT_NEAR(cam->WorldToScreenPoint(edge).x, 540, 0.5f);
  Vector3 back = cam->ScreenToWorldPoint({540, 585, 10});
  EXPECT_NEAR(back.x / back.z, std::tan(18 * math::DEG_TO_RAD), 1e-4f);
  // A wide screen already shows that much: the authored field of view holds.
  w.world.input().SetScreenSize({1280, 720});
  EXPECT_FLOAT_EQ(cam->VerticalFieldOfView(), 50);
}

TEST(CameraTest, OrthographicAndMainCamera) {
  TestWorld w;
  w.world.input().SetScreenSize({1000, 500});
  auto* a = w.Object("a")->AddComponent<Camera>();
  a->isMain = false;
  auto* b = w.Object("b")->AddComponent<Camera>();
  b->orthographic = true;
  b->orthographicSize = 5;
  EXPECT_EQ(Camera::Main(), b);
  b->isMain = false;
  EXPECT_EQ(Camera::Main(), a);
  // Orthographic: 10 units high, 20 wide on a 2:1 screen.
  Vector3 p = b->WorldToScreenPoint({10, 5, 3});
  EXPECT_NEAR(p.x, 1000, 1e-2);
  EXPECT_NEAR(p.y, 500, 1e-2);
  EXPECT_NEAR(p.z, 3, 1e-4);
}

}  // namespace
}  // namespace engine
