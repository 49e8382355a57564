#pragma once
// A screen group: one opacity for everything drawn at and below its object, on top of each
// element's own colour. Groups inside groups multiply; at opacity 0 nothing below is drawn.
// One group per object counts (the first).
// A joystick base fading in while pressed, a whole panel fading out, are one value here instead
// of a colour change on every image.

#include "engine/core/component.h"

namespace engine {

class ScreenGroup : public Component {
  ENGINE_TYPE(ScreenGroup, Component)
 public:
  static void Describe(TypeBuilder<ScreenGroup>& t);

  float alpha() const { return alpha_; }
  void SetAlpha(float alpha);  // clamped to 0..1

  // The combined opacity of every group at `object` and above it, up to (not past) `stopAt`.
  static float OpacityOf(const SceneObject& object, const SceneObject* stopAt = nullptr);

 private:
  void ClampAlpha() { SetAlpha(alpha_); }
  float alpha_ = 1;
};

}  // namespace engine
