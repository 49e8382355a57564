#pragma once
// The authored physics settings: gravity, which layers collide, and whether queries see
// triggers by default. The physics world reads content/assets/physics.asset.json when the
// content has one; without it every layer collides with every layer.
//
//   {"asset": "PhysicsSettings", "gravity": [0, -9.81, 0],
//    "ignoredLayerPairs": [[10, 6], [12, 12]]}

#include <cstdint>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/vector3.h"

namespace engine {

class PhysicsSettings : public Asset {
  ENGINE_TYPE(PhysicsSettings, Asset)
 public:
  static void Describe(TypeBuilder<PhysicsSettings>& t);
  static constexpr const char* CONTENT_PATH = "assets/physics.asset.json";

  Vector3 gravity{0.0f, -9.81f, 0.0f};
  // Pairs of layer numbers (0–31) whose colliders pass through each other; the matrix is
  // symmetric, so [a, b] also stops b against a. A settings file holding anything else than such
  // pairs is a load error naming the pair.
  std::vector<std::vector<int>> ignoredLayerPairs;
  bool queriesHitTriggers = true;

  // The 32 rows of the collision matrix: bit b of row a is set when layer a collides with b.
  // Malformed pairs (set in code) are logged and skipped.
  std::vector<uint32_t> CollisionMatrix() const;

 protected:
  void OnEnable() override;
};

}  // namespace engine
