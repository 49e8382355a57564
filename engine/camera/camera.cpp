/*
 * Turns a camera's settings into matrices and converts points between world, viewport and screen
 * pixels. Matrices, aspect and field of view are worked out afresh at each call from the
 * transform, the fields and the current screen size, so there is nothing to refresh after a
 * change. Projecting and unprojecting both rest on PixelRect, Aspect and VerticalFieldOfView; a
 * change to the projection has to be mirrored in ScreenToWorldPoint, which inverts it by hand.
 */
#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("isMain", &Camera::isMain)
      .Field("orthographic", &Camera::orthographic)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Range(1, 179)
      .Field("minHorizontalFieldOfView", &Camera::minHorizontalFieldOfView)
      .Range(0, 179)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Range(1e-4, 1e6)
      .Field("nearClip", &Camera::nearClip)
      .Range(1e-4, 1e6)
      .Field("farClip", &Camera::farClip)
      .Range(1e-3, 1e7)
      .Field("viewport", &Camera::viewport)
      .Field("background", &Camera::background)
      .Field("depth", &Camera::depth);
}

Camera* Camera::Main() {
  World* w = World::Current();
  if (!w) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : w->FindAll<Camera>()) {
    if (!c->IsLive()) continue;
    if (c->isMain) return c;
    if (!first) first = c;
  }
  return first;
}

Rect Camera::PixelRect() const {
  return PixelRect(Input::ScreenSize());
}

Rect Camera::PixelRect(Vector2 screen) const {
  return {viewport.x * screen.x, viewport.y * screen.y, viewport.width * screen.x,
          viewport.height * screen.y};
}

float Camera::Aspect() const {
  Rect r = PixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::ViewMatrix() const {
  // The inverse of the camera's pose, with forward (+z) turned into view -z.
  Matrix4x4 pose = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::One());
  // The pose has unit scale, so a scaled object does not stretch the picture. The flip is applied
  // after the inverse: a point 5 units ahead ends at view z -5.
  return Matrix4x4::Scale({1, 1, -1}) * pose.Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const {
  float aspect = Aspect();
  if (orthographic) {
    float h = orthographicSize, w = orthographicSize * aspect;
    return Matrix4x4::Ortho(-w, w, -h, h, nearClip, farClip);
  }
  return Matrix4x4::Perspective(VerticalFieldOfView(), aspect, nearClip, farClip);
}

float Camera::VerticalFieldOfView() const {
  if (minHorizontalFieldOfView <= 0) return fieldOfView;
  float aspect = Aspect();
  float tanHalfAcross =
      std::tan(std::min(minHorizontalFieldOfView, 179.0f) * 0.5f * math::DEG_TO_RAD);
  // Asking for 90 degrees across gives a half tangent of 1. At aspect 0.5 that needs about 127
  // degrees of height; at aspect 2 it needs about 53, so a fieldOfView of 60 stands.
  float needed = 2 * std::atan(tanHalfAcross / aspect) * math::RAD_TO_DEG;
  return std::min(std::max(fieldOfView, needed), 179.0f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 view = ViewMatrix().MultiplyPoint3x4(world);
  Vector4 clip = ProjectionMatrix() * Vector4{view.x, view.y, view.z, 1};
  // In perspective w is 0 in the camera's own plane, and dividing by 1 keeps the result finite.
  // Behind the camera x and y come out mirrored, so callers must check that z is positive.
  float w = clip.w != 0 ? clip.w : 1.0f;
  return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  Rect r = PixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Rect r = PixelRect();
  float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
  float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0;
  Vector3 view;
  if (orthographic) {
    float h = orthographicSize, w = orthographicSize * Aspect();
    view = {nx * w, ny * h, -screen.z};
  } else {
    float tanHalf = std::tan(VerticalFieldOfView() * 0.5f * math::DEG_TO_RAD);
    // The view's half height grows with distance: at 60 degrees and z 10 the top edge lies 10 ×
    // tan 30°, about 5.77 units, above the axis.
    view = {nx * tanHalf * Aspect() * screen.z, ny * tanHalf * screen.z, -screen.z};
  }
  return ViewMatrix().Inverse().MultiplyPoint3x4(view);
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  if (orthographic) {
    Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClip});
    return Ray(origin, transform().forward());
  }
  Vector3 origin = transform().position();
  // Perspective rays all leave from the camera's position, so any positive distance would give the
  // same direction.
  Vector3 through = ScreenToWorldPoint({screen.x, screen.y, 1});
  return Ray(origin, through - origin);
}

}  // namespace engine
