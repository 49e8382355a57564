#pragma once
// Rect layout: where a UI element sits inside its parent's rectangle, in canvas units (y up).
//
// The anchors pick a part of the parent's rectangle (0..1 on each axis; equal anchors pick a
// point). The element's size is that part's size plus `size`, so with equal anchors `size` is
// the element's whole size, and with anchors (0,0)–(1,1) and size (0,0) it fills the parent.
// The pivot (0..1 within the element) sits at the anchors' pivot point moved by the object's
// local position (x, y); the object's local scale scales the element around its pivot.
// Anchoring to corners and edges is what keeps a layout right in portrait and in landscape.
//
// An element without a RectLayout takes its parent's rectangle, moved by its local position
// and scaled by its local scale.

#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace engine {

class RectLayout : public Component {
  ENGINE_TYPE(RectLayout, Component)
 public:
  static void Describe(TypeBuilder<RectLayout>& t);

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 size{100, 100};

  // The element's rectangle for a parent rectangle, an offset (local position) and a scale.
  Rect Place(const Rect& parent, Vector2 offset, Vector2 scale) const;
};

}  // namespace engine
