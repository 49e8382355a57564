#pragma once
// The base of everything a canvas draws. A canvas draws its elements in hierarchy order, so
// later siblings are drawn over earlier ones and are hit first.

#include "engine/core/behaviour.h"
#include "engine/math/rect.h"
#include "engine/render/draw_list.h"

namespace engine {

class UiElement : public Behaviour {
  ENGINE_TYPE(UiElement, Behaviour)
 public:
  // Draws into `list` inside `rect` (screen pixels); `scale` is pixels per canvas unit.
  virtual void Draw(DrawList& list, const Rect& rect, float scale) {}
};

}  // namespace engine
