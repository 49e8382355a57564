/*
 * Registers the outline's colour, width and renderer list under their names.
 */
#include "engine/render/outline.h"

namespace engine {

void Outline::Describe(TypeBuilder<Outline>& t) {
  t.Field("color", &Outline::color)
      .Field("width", &Outline::width)
      .Field("renderers", &Outline::renderers);
}

}  // namespace engine
