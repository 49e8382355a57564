#pragma once
// Wire boxes drawn with the engine's debug lines (engine/core/debug_lines.h): one oriented
// box, or the volume a box sweep passes through. Lines only; no other effect.

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "foundation/base/math/box.h"

namespace Kavel::Base {

class DebugHelper {
 public:
  // A box by its four front corners (relative to the origin, already rotated); the front face
  // is on the -z side. Back corners are the negated diagonally opposite front ones.
  struct DebugBox {
    engine::Vector3 localFrontTopLeft, localFrontTopRight, localFrontBottomLeft,
        localFrontBottomRight;
    engine::Vector3 origin;

    DebugBox(engine::Vector3 origin, engine::Vector3 halfExtents);
    DebugBox(engine::Vector3 origin, engine::Vector3 halfExtents, engine::Quaternion orientation);
    void Rotate(engine::Quaternion orientation);

    engine::Vector3 localBackTopLeft() const { return -localFrontBottomRight; }
    engine::Vector3 localBackTopRight() const { return -localFrontBottomLeft; }
    engine::Vector3 localBackBottomLeft() const { return -localFrontTopRight; }
    engine::Vector3 localBackBottomRight() const { return -localFrontTopLeft; }
    engine::Vector3 frontTopLeft() const { return origin + localFrontTopLeft; }
    engine::Vector3 frontTopRight() const { return origin + localFrontTopRight; }
    engine::Vector3 frontBottomLeft() const { return origin + localFrontBottomLeft; }
    engine::Vector3 frontBottomRight() const { return origin + localFrontBottomRight; }
    engine::Vector3 backTopLeft() const { return origin - localFrontBottomRight; }
    engine::Vector3 backTopRight() const { return origin - localFrontBottomLeft; }
    engine::Vector3 backBottomLeft() const { return origin - localFrontTopRight; }
    engine::Vector3 backBottomRight() const { return origin - localFrontTopLeft; }
  };

  // 12 lines: the front face, the back face, then the four edges between them.
  static void DrawBox(const Box& box, engine::Color color, float duration = 0,
                      bool depthTest = true);
  static void DrawBox(engine::Vector3 origin, engine::Vector3 halfExtents,
                      engine::Quaternion orientation, engine::Color color, float duration = 0,
                      bool depthTest = true);
  // The sweep: 8 corner-to-corner lines (depth-tested), then the start and end boxes (on top),
  // all for one frame.
  static void DrawBoxCastBox(engine::Vector3 origin, engine::Vector3 halfExtents,
                             engine::Quaternion orientation, engine::Vector3 direction,
                             float distance, engine::Color color);

 private:
  static void DrawBox(const DebugBox& box, engine::Color color, float duration, bool depthTest);
  static engine::Vector3 CastCenterOnCollision(engine::Vector3 origin, engine::Vector3 direction,
                                               float hitInfoDistance);
  static engine::Vector3 RotatePointAroundPivot(engine::Vector3 point, engine::Vector3 pivot,
                                                engine::Quaternion rotation);
};

}  // namespace Kavel::Base
