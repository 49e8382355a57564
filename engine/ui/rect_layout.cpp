/*
 * Computes an element's rectangle from its parent's, in whatever units the parent rectangle uses.
 */
#include "engine/ui/rect_layout.h"

namespace engine {

void RectLayout::Describe(TypeBuilder<RectLayout>& t) {
  t.Field("anchorMin", &RectLayout::anchorMin)
      .Field("anchorMax", &RectLayout::anchorMax)
      .Field("pivot", &RectLayout::pivot)
      .Field("size", &RectLayout::size);
}

Rect RectLayout::Place(const Rect& parent, Vector2 offset, Vector2 scale) const {
  Vector2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  Vector2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  Vector2 span{hi.x - lo.x, hi.y - lo.y};
  // With anchors 0 and 1, size -40, pivot 0.5 and scale 1 in a parent 1000 wide, full is 960, at
  // is 500 and the left edge is 20.
  Vector2 full{(span.x + size.x) * scale.x, (span.y + size.y) * scale.y};
  Vector2 at{lo.x + pivot.x * span.x + offset.x, lo.y + pivot.y * span.y + offset.y};
  return {at.x - pivot.x * full.x, at.y - pivot.y * full.y, full.x, full.y};
}

}  // namespace engine
