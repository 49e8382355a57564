#pragma once
// The entrance to an excursion level: when the kit's character (an object with an
// ArcadeIdleMover) walks into its trigger, it has the generator build level _level with budget
// _difficulty and _tileLength group tiles, starting at _levelStartingPoint, the back portal
// _backPortalSpawnPoint away from the start. The entrance's object hides while its level exists.
// Loaded from content, _level must be one of its generator's levels and _tileLength 0 to
// MAX_TILE_LENGTH; anything else is a load error naming the field.

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"
#include "kit/levelgen/level_generator.h"

namespace Stackyard::LevelGeneration {

class LevelGenerationTrigger : public engine::Behaviour {
  ENGINE_TYPE_NAMED(LevelGenerationTrigger, "Stackyard.LevelGeneration.LevelGenerationTrigger",
                    engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<LevelGenerationTrigger>& t);
  static constexpr int MAX_TILE_LENGTH = 1000;
  static constexpr int MAX_LEVEL = 1000000;  // the generator's own count bounds it further

  engine::Ref<LevelGenerator> _levelGenerator;
  engine::Ref<engine::Transform> _levelStartingPoint;
  engine::Vector3 _backPortalSpawnPoint;
  int _level = 0;
  int _difficulty = 0;
  int _tileLength = 0;  // 0 to MAX_TILE_LENGTH

 protected:
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void CheckLevel();
};

}  // namespace Stackyard::LevelGeneration
