// The world's debug lines, drawn as thin quads facing the camera: the depth-tested ones first,
// then those drawn on top of everything.
#include "engine/core/debug_lines.h"
#include "engine/render/detail/camera_stages.h"

namespace engine::detail {

void DrawDebugLines(RenderDevice& d, const CameraView& view, DebugLines& lines) {
  DrawList tested, onTop;
  const float halfWidth = 0.015f;
  for (const DebugLine& l : lines.Visible()) {
    Vector3 along = l.to - l.from;
    Vector3 mid = (l.from + l.to) * 0.5f;
    Vector3 side = Vector3::Cross(along, mid - view.position).Normalized() * halfWidth;
    if (side.SqrMagnitude() == 0) side = view.right * halfWidth;
    Vector3 corners[4] = {l.from - side, l.from + side, l.to + side, l.to - side};
    (l.depthTest ? tested : onTop).Quad(corners, {0, 0, 1, 1}, l.color);
  }
  if (!tested.empty()) d.DrawList(tested, view.viewProj);
  if (!onTop.empty()) {
    glDisable(GL_DEPTH_TEST);
    d.DrawList(onTop, view.viewProj);
    glEnable(GL_DEPTH_TEST);
  }
}

}  // namespace engine::detail
