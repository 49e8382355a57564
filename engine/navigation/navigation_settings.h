#pragma once
// The authored settings of a navigation mesh: which static colliders it is built from, the
// size of the agents that walk it, and the voxel grid Recast builds it on.
//
//   {"asset": "NavigationSettings", "layers": [0], "agentRadius": 0.5, "agentHeight": 2,
//    "agentMaxClimb": 0.4, "agentMaxSlope": 45}
//
// The walkable area keeps agentRadius away from every wall, so agents walking it never
// touch one; every agent on the mesh has this radius and height.

#include <cstdint>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

// The values a mesh is built with (a plain copy of the asset's fields; see below).
struct NavigationParameters {
  uint32_t layerMask = 0xffffffffu;
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45;
  float cellSize = 0.25f;
  float cellHeight = 0.1f;
  int maxAgents = 128;
};

class NavigationSettings : public Asset {
  ENGINE_TYPE(NavigationSettings, Asset)
 public:
  static void Describe(TypeBuilder<NavigationSettings>& t) {
    t.Field("layers", &NavigationSettings::layers)
        .Range(0, 31)
        .Field("agentRadius", &NavigationSettings::agentRadius)
        .Range(0.01, 100)
        .Field("agentHeight", &NavigationSettings::agentHeight)
        .Range(0.01, 100)
        .Field("agentMaxClimb", &NavigationSettings::agentMaxClimb)
        .Range(0, 100)
        .Field("agentMaxSlope", &NavigationSettings::agentMaxSlope)
        .Range(0, 89)
        .Field("cellSize", &NavigationSettings::cellSize)
        .Range(0.01, 10)
        .Field("cellHeight", &NavigationSettings::cellHeight)
        .Range(0.01, 10)
        .Field("maxAgents", &NavigationSettings::maxAgents)
        .Range(1, 4096);
  }

  std::vector<int>
      layers;  // layers whose static solid colliders are walked on and around; empty: all
  float agentRadius = 0.5f;    // world units
  float agentHeight = 2.0f;    // world units; lower overhangs block the way
  float agentMaxClimb = 0.4f;  // highest step an agent walks up, world units
  float agentMaxSlope = 45;    // steepest walkable slope, degrees
  float cellSize = 0.25f;      // horizontal voxel size: smaller is more exact and slower to build
  float cellHeight =
      0.1f;             // vertical voxel size; walkable surfaces read up to one above the collider
  int maxAgents = 128;  // agents that may walk the mesh at once

  // The layer mask of `layers` (bit n = layer n).
  uint32_t LayerMask() const {
    if (layers.empty()) return 0xffffffffu;
    uint32_t mask = 0;
    for (int l : layers)
      if (l >= 0 && l < 32) mask |= 1u << l;
    return mask;
  }
  NavigationParameters Parameters() const {
    return {LayerMask(),   agentRadius, agentHeight, agentMaxClimb,
            agentMaxSlope, cellSize,    cellHeight,  maxAgents};
  }
};

}  // namespace engine
