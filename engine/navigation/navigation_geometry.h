#pragma once
// What a navigation mesh is built from, the same for both backends: the triangles of every
// static solid collider on a layer mask, in world space, each facing out of its shape, and the
// voxel grid Recast lays over them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/vector3.h"
#include "engine/navigation/navigation_settings.h"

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

// Recast's voxel grid and polygon settings over the geometry, in Recast's units (cells and
// voxels where it counts in them).
struct VoxelGrid {
  static constexpr int MAX_CELLS = 8192;  // along one side; beyond that a build takes too long

  float cellSize = 0, cellHeight = 0;
  float walkableSlope = 0;  // degrees
  int walkableHeight = 0;   // voxels of room an agent needs above a surface
  int walkableClimb = 0;    // voxels an agent steps up
  int walkableRadius = 0;   // cells kept clear of walls and edges
  int maxEdgeLength = 0;    // cells
  float maxSimplificationError = 0;
  int minRegionArea = 0, mergeRegionArea = 0;  // cells
  int maxVertsPerPoly = 0;
  float detailSampleDistance = 0, detailSampleMaxError = 0;
  float min[3] = {0, 0, 0}, max[3] = {0, 0, 0};  // the geometry, with agentHeight above it
  int width = 0, height = 0;                     // cells along x and z
};

// What both backends build a mesh from.
struct NavigationBuildInput {
  NavigationGeometry geometry;
  VoxelGrid grid;
};

// Gathers the geometry of `world` on the parameters' layers and lays the voxel grid over it.
// Empty on success; else why there is nothing to build (no world, no collider, a grid too
// large), for the "Navigation mesh not built: …" line.
std::string PrepareNavigationBuild(const World* world, const NavigationParameters& p,
                                   NavigationBuildInput& input);

}  // namespace engine
