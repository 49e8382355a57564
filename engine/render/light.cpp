/*
 * Ties each of the light's settings to the name it is registered under, by member pointer.
 */
#include "engine/render/light.h"

namespace engine {

void Light::Describe(TypeBuilder<Light>& t) {
  t.Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("ambient", &Light::ambient)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("shadowMapSize", &Light::shadowMapSize);
}

}  // namespace engine
