#pragma once
// The scene's light: one directional light (the sun) shining along its object's forward, with
// a shadow map, plus the ambient light that fills the shadows. The first live Light in
// hierarchy order is used; without one the scene is lit by a default light from above-front.

#include "engine/core/behaviour.h"
#include "engine/math/color.h"

namespace engine {

class Light : public Behaviour {
  ENGINE_TYPE(Light, Behaviour)
 public:
  static void Describe(TypeBuilder<Light>& t);

  Color color = Color::White();
  float intensity = 1.0f;
  Color ambient{0.45f, 0.47f, 0.52f, 1};  // added everywhere, shadowed or not
  bool shadows = true;
  float shadowStrength = 0.75f;  // 0: shadows invisible, 1: only ambient light in the shadow
  int shadowMapSize = 2048;      // pixels along each side of the shadow map
};

}  // namespace engine
