#pragma once
// The outline effect: a line of `width` pixels in `color` around the silhouette of every
// renderer in `renderers` (drawn over the scene, also where other things hide the outlined
// ones). Enabling and disabling the component switches the outline on and off.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/render/renderer.h"

namespace engine {

class Outline : public Behaviour {
  ENGINE_TYPE(Outline, Behaviour)
 public:
  static void Describe(TypeBuilder<Outline>& t);

  Color color{1, 1, 1, 1};
  float width = 4;  // pixels; at most 16
  std::vector<Ref<Renderer>> renderers;

  void Add(Renderer* renderer) { renderers.push_back(renderer); }
  void Remove(Renderer* renderer) { std::erase(renderers, Ref<Renderer>(renderer)); }
};

}  // namespace engine
