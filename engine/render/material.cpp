/*
 * Registers a material's settings by name and duplicates them into a new asset.
 */
#include "engine/render/material.h"

#include "engine/core/world.h"
#include "engine/render/sprite.h"

namespace engine {

void Material::Describe(TypeBuilder<Material>& t) {
  t.Field("color", &Material::color)
      .Field("shading", &Material::shading)
      .Field("texture", &Material::texture)
      .Field("sortOrder", &Material::sortOrder);
}

// Copies field by field, so a setting added to the class must be added here too.
Material* Material::CreateCopy() const {
  Material* copy = World::Get().content().CreateAsset<Material>(name() + " (instance)");
  copy->color = color;
  copy->shading = shading;
  copy->texture = texture;
  copy->sortOrder = sortOrder;
  return copy;
}

}  // namespace engine
