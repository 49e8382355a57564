#pragma once
// The entrance to an excursion level: when the kit's character (an object with an
// ArcadeIdleMover) walks into its trigger, it has the generator build level _level with budget
// _difficulty and _tileLength group tiles, starting at _levelStartingPoint, the back portal
// _backPortalSpawnPoint away from the start. The entrance's object hides while its level exists.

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

  engine::Ref<LevelGenerator> _levelGenerator;
  engine::Ref<engine::Transform> _levelStartingPoint;
  engine::Vector3 _backPortalSpawnPoint;
  int _level = 0;
  int _difficulty = 0;
  int _tileLength = 0;  // 0 or more

 protected:
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void ClampRanges();
};

}  // namespace Stackyard::LevelGeneration
