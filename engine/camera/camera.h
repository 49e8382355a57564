#pragma once
// A camera: where the picture is taken from and how it is projected. The view looks along the
// object's forward (+z) with its up (+y); screen points are pixels with the origin at the
// bottom left, x right, y up, and z the distance in front of the camera in world units.
//
// The main camera is the first live camera marked `isMain`, else the first live camera, in
// hierarchy order.

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"

namespace engine {

class Camera : public Behaviour {
  ENGINE_TYPE(Camera, Behaviour)
 public:
  static void Describe(TypeBuilder<Camera>& t);

  // Authored.
  bool isMain = true;
  bool orthographic = false;
  float fieldOfView = 60;  // vertical, degrees (perspective)
  // Degrees (0: none). A view too narrow to show this much across (a phone held upright)
  // widens its vertical field of view until it does.
  float minHorizontalFieldOfView = 0;
  float orthographicSize = 5;  // half the view's height in world units (orthographic)
  float nearClip = 0.1f;
  float farClip = 500;
  Rect viewport{0, 0, 1, 1};  // normalised part of the screen it draws into
  Color background{0.55f, 0.75f, 0.95f, 1};
  float depth = 0;  // cameras draw in increasing depth

  static Camera* Main();

  // The pixel rectangle it draws into, for a screen of the given (or the current) size.
  Rect PixelRect() const;
  Rect PixelRect(Vector2 screenSize) const;
  float Aspect() const;
  // The vertical field of view drawn with, in degrees: fieldOfView, widened for narrow views.
  float VerticalFieldOfView() const;

  Matrix4x4 ViewMatrix() const;        // world → view (looks down view -z)
  Matrix4x4 ProjectionMatrix() const;  // view → clip, for this camera's aspect
  Matrix4x4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

  // World point → screen pixel (z: distance along the view direction; negative behind).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // Screen pixel with z = distance in front of the camera → world point.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;  // 0..1 across the viewport
  Ray ScreenPointToRay(Vector2 screen) const;
};

}  // namespace engine
