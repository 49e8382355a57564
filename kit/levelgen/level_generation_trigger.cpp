/*
 * Turns a trigger entry into one Generate call on the shared generator. Other colliders are
 * ignored, and both references are checked before their use. The result of Generate is not read,
 * because the generator logs its own failures.
 */
#include "kit/levelgen/level_generation_trigger.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "kit/input/arcade_idle_mover.h"

namespace Stackyard::LevelGeneration {

void LevelGenerationTrigger::Describe(engine::TypeBuilder<LevelGenerationTrigger>& t) {
  t.Field("_levelGenerator", &LevelGenerationTrigger::_levelGenerator)
      .Field("_levelStartingPoint", &LevelGenerationTrigger::_levelStartingPoint)
      .Field("_backPortalSpawnPoint", &LevelGenerationTrigger::_backPortalSpawnPoint)
      .Field("_level", &LevelGenerationTrigger::_level)
      .Field("_difficulty", &LevelGenerationTrigger::_difficulty)
      .Field("_tileLength", &LevelGenerationTrigger::_tileLength)
      .OnLoaded(&LevelGenerationTrigger::ClampRanges);
}

// A negative count from content becomes 0. The level then still has its start tile, level-end tile
// and portal tile.
void LevelGenerationTrigger::ClampRanges() {
  _tileLength = std::max(_tileLength, 0);
}

void LevelGenerationTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!other.sceneObject().GetComponent<Input::ArcadeIdleMover>()) return;
  LevelGenerator* generator = _levelGenerator.Get();
  const engine::Transform* start = _levelStartingPoint.Get();
  if (!generator || !start) {
    engine::Log::Error("Entrance " + sceneObject().name() + " builds no level: " +
                       (!generator ? "_levelGenerator" : "_levelStartingPoint") + " is not set");
    return;
  }
  // Passing its own object lets the generator hide this entrance and show it again in
  // DestroyLevel.
  generator->Generate(_level, _difficulty, _tileLength, start->position(), _backPortalSpawnPoint,
                      &sceneObject());
}

}  // namespace Stackyard::LevelGeneration
