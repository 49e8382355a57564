/*
 * Turns box descriptions into debug line segments. The public drawing methods build a DebugBox,
 * whose stored front corners are already rotated, and hand it to the private DrawBox, which emits
 * the edges through Line. A sweep uses two such boxes and also joins their matching corners.
 * Nothing is kept here between calls; the lines go straight to the current DebugLines.
 */
#include "foundation/base/debug/debug_helper.h"

#include "engine/core/debug_lines.h"

namespace Kavel::Base {

using engine::Vector3;

namespace {
// Returns zero for lengths of 1e-5 or less instead of dividing by them, so a sweep without a
// usable direction draws both boxes in the same place.
Vector3 Unit(Vector3 v) {
  float m = v.Magnitude();
  return m > 1e-5f ? v / m : Vector3::Zero();
}
void Line(Vector3 a, Vector3 b, engine::Color color, float duration, bool depthTest) {
  engine::DebugLines::Current().Add(a, b, color, duration, depthTest);
}
}  // namespace

// Only the corners at -h.z are stored, since a box is symmetric about its center. With h = (1, 2,
// 3) the front top left is (-1, 2, -3), and negating it gives the back bottom right (1, -2, 3).
DebugHelper::DebugBox::DebugBox(Vector3 center, Vector3 h) {
  origin = center;
  localFrontTopLeft = Vector3{-h.x, h.y, -h.z};
  localFrontTopRight = Vector3{h.x, h.y, -h.z};
  localFrontBottomLeft = Vector3{-h.x, -h.y, -h.z};
  localFrontBottomRight = Vector3{h.x, -h.y, -h.z};
}

// Negating a rotated corner equals rotating the negated one, so the derived back corners stay
// right for any orientation.
DebugHelper::DebugBox::DebugBox(Vector3 center, Vector3 h, engine::Quaternion orientation) {
  origin = center;
  localFrontTopLeft = orientation * Vector3{-h.x, h.y, -h.z};
  localFrontTopRight = orientation * Vector3{h.x, h.y, -h.z};
  localFrontBottomLeft = orientation * Vector3{-h.x, -h.y, -h.z};
  localFrontBottomRight = orientation * Vector3{h.x, -h.y, -h.z};
}

// The corners are offsets from the origin, so a zero pivot turns the box in place. The rotation is
// added on top of the one already held.
void DebugHelper::DebugBox::Rotate(engine::Quaternion orientation) {
  localFrontTopLeft = RotatePointAroundPivot(localFrontTopLeft, Vector3::Zero(), orientation);
  localFrontTopRight = RotatePointAroundPivot(localFrontTopRight, Vector3::Zero(), orientation);
  localFrontBottomLeft = RotatePointAroundPivot(localFrontBottomLeft, Vector3::Zero(), orientation);
  localFrontBottomRight =
      RotatePointAroundPivot(localFrontBottomRight, Vector3::Zero(), orientation);
}

void DebugHelper::DrawBox(const Box& box, engine::Color color, float duration, bool depthTest) {
  DrawBox(DebugBox(box.center, box.halfExtents, box.rotation), color, duration, depthTest);
}

void DebugHelper::DrawBox(Vector3 origin, Vector3 halfExtents, engine::Quaternion orientation,
                          engine::Color color, float duration, bool depthTest) {
  DrawBox(DebugBox(origin, halfExtents, orientation), color, duration, depthTest);
}

void DebugHelper::DrawBoxCastBox(Vector3 origin, Vector3 halfExtents,
                                 engine::Quaternion orientation, Vector3 direction, float distance,
                                 engine::Color color) {
  Vector3 d = Unit(direction);
  DebugBox start(origin, halfExtents, orientation);
  // The direction gives only the heading: (0, 0, 5) with distance 2 moves the end box by 2 along
  // z.
  DebugBox end(origin + d * distance, halfExtents, orientation);
  Line(start.frontTopLeft(), end.frontTopLeft(), color, 0, true);
  Line(start.frontTopRight(), end.frontTopRight(), color, 0, true);
  Line(start.frontBottomLeft(), end.frontBottomLeft(), color, 0, true);
  Line(start.frontBottomRight(), end.frontBottomRight(), color, 0, true);
  Line(start.backTopLeft(), end.backTopLeft(), color, 0, true);
  Line(start.backTopRight(), end.backTopRight(), color, 0, true);
  Line(start.backBottomLeft(), end.backBottomLeft(), color, 0, true);
  Line(start.backBottomRight(), end.backBottomRight(), color, 0, true);
  DrawBox(start, color, 0, false);
  DrawBox(end, color, 0, false);
}

void DebugHelper::DrawBox(const DebugBox& b, engine::Color c, float t, bool z) {
  Line(b.frontTopLeft(), b.frontTopRight(), c, t, z);
  Line(b.frontTopRight(), b.frontBottomRight(), c, t, z);
  Line(b.frontBottomRight(), b.frontBottomLeft(), c, t, z);
  Line(b.frontBottomLeft(), b.frontTopLeft(), c, t, z);
  Line(b.backTopLeft(), b.backTopRight(), c, t, z);
  Line(b.backTopRight(), b.backBottomRight(), c, t, z);
  Line(b.backBottomRight(), b.backBottomLeft(), c, t, z);
  Line(b.backBottomLeft(), b.backTopLeft(), c, t, z);
  Line(b.frontTopLeft(), b.backTopLeft(), c, t, z);
  Line(b.frontTopRight(), b.backTopRight(), c, t, z);
  Line(b.frontBottomRight(), b.backBottomRight(), c, t, z);
  Line(b.frontBottomLeft(), b.backBottomLeft(), c, t, z);
}

Vector3 DebugHelper::CastCenterOnCollision(Vector3 origin, Vector3 direction,
                                           float hitInfoDistance) {
  return origin + Unit(direction) * hitInfoDistance;
}

// Only the offset from the pivot turns; a point equal to the pivot stays where it is.
Vector3 DebugHelper::RotatePointAroundPivot(Vector3 point, Vector3 pivot,
                                            engine::Quaternion rotation) {
  return pivot + rotation * (point - pivot);
}

}  // namespace Kavel::Base
