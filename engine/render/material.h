#pragma once
// Materials: how a surface is shaded. Shared by every renderer that names it; a renderer asks
// for its own instance (MeshRenderer::material()) when it must change one object only.
//
//   {"asset": "Material", "color": [0.9, 0.2, 0.2], "shading": "Lit"}
//   {"asset": "Material", "color": [0.3, 0.6, 1, 0.35], "shading": "Transparent"}

#include "engine/core/asset.h"
#include "engine/math/color.h"

namespace engine {

class Sprite;

enum class Shading {
  Lit,          // the light, its shadows and the ambient light
  Unlit,        // the colour as it is
  Transparent,  // lit lightly, blended over what is behind it (blueprints); casts no shadow
};

template <>
struct EnumNames<Shading> {
  static constexpr std::pair<const char*, Shading> entries[] = {
      {"Lit", Shading::Lit}, {"Unlit", Shading::Unlit}, {"Transparent", Shading::Transparent}};
};

class Material : public Asset {
  ENGINE_TYPE(Material, Asset)
 public:
  static void Describe(TypeBuilder<Material>& t);

  Color color = Color::White();
  Shading shading = Shading::Lit;
  Ref<Sprite> texture;  // optional: multiplied with the colour
  // Draw order: lower first. Opaque surfaces sort by it before transparent ones are drawn back
  // to front; transparent surfaces with a higher order draw over lower ones whatever the distance.
  int sortOrder = 0;

  bool IsTransparent() const { return shading == Shading::Transparent || color.a < 0.999f; }
  // A new material with the same settings, living as long as the current world.
  Material* CreateCopy() const;
};

}  // namespace engine
