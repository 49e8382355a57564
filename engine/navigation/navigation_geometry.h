#pragma once
// The triangles a navigation mesh is built from: every static solid collider on a layer mask,
// in world space, each triangle facing out of its shape.

#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/vector3.h"

namespace engine {

struct NavigationGeometry {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> triangles;   // three vertex indices per triangle
  Vector3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
  int colliders = 0;

  bool empty() const { return triangles.empty(); }
  void AddTriangle(Vector3 a, Vector3 b, Vector3 c, Vector3 shapeCenter);
};

NavigationGeometry GatherStaticGeometry(const World& world, uint32_t layerMask);

}  // namespace engine
