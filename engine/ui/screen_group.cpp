/*
 * Keeps each group's opacity within 0..1 and combines groups by walking up the parents.
 */
#include "engine/ui/screen_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"

namespace engine {

void ScreenGroup::Describe(TypeBuilder<ScreenGroup>& t) {
  t.Field("alpha", &ScreenGroup::alpha_).OnLoaded(&ScreenGroup::ClampAlpha);
}

void ScreenGroup::SetAlpha(float alpha) {
  // NaN is tested first because std::clamp would pass it through.
  alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

float ScreenGroup::OpacityOf(const SceneObject& object, const SceneObject* stopAt) {
  float opacity = 1;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    if (const ScreenGroup* g = o->GetComponent<ScreenGroup>()) opacity *= g->alpha_;
    // Checked after multiplying, so a group on stopAt itself still counts.
    if (o == stopAt) break;
  }
  return opacity;
}

}  // namespace engine
