/*
 * Checks an entrance's level number against its generator when content is loaded, and asks that
 * generator for the level when a character enters the trigger. The references are tested again on
 * entry, since loading accepts an entrance without them.
 */
#include "kit/levelgen/level_generation_trigger.h"

#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "kit/input/arcade_idle_mover.h"

namespace Stackyard::LevelGeneration {

void LevelGenerationTrigger::Describe(engine::TypeBuilder<LevelGenerationTrigger>& t) {
  t.Field("_levelGenerator", &LevelGenerationTrigger::_levelGenerator)
      .Field("_levelStartingPoint", &LevelGenerationTrigger::_levelStartingPoint)
      .Field("_backPortalSpawnPoint", &LevelGenerationTrigger::_backPortalSpawnPoint)
      .Field("_level", &LevelGenerationTrigger::_level)
      .Range(0, MAX_LEVEL)
      .Field("_difficulty", &LevelGenerationTrigger::_difficulty)
      .Field("_tileLength", &LevelGenerationTrigger::_tileLength)
      .Range(0, MAX_TILE_LENGTH)
      .OnLoaded(&LevelGenerationTrigger::CheckLevel);
}

// Negative numbers are left to the field's range in Describe, so only the upper bound is tested:
// with three levels, 2 passes and 3 is refused. Without a generator there is no count to compare
// with.
void LevelGenerationTrigger::CheckLevel() {
  const LevelGenerator* generator = _levelGenerator.Get();
  if (!generator || _level < static_cast<int>(generator->_datas.size())) return;
  const size_t held = generator->_datas.size();
  throw engine::ContentError("_level: " + std::to_string(_level) + " is not a level of " +
                             (generator->path().empty() ? generator->name() : generator->path()) +
                             ", whose _datas hold " + std::to_string(held) +
                             (held == 1 ? " level" : " levels") + " (numbered from 0)");
}

void LevelGenerationTrigger::OnTriggerEnter(engine::Collider& other) {
  // Tested first, so that other colliders cause neither a level nor an error line.
  if (!other.sceneObject().GetComponent<Input::ArcadeIdleMover>()) return;
  LevelGenerator* generator = _levelGenerator.Get();
  const engine::Transform* start = _levelStartingPoint.Get();
  if (!generator || !start) {
    engine::Log::Error("Entrance " + sceneObject().name() + " builds no level: " +
                       (!generator ? "_levelGenerator" : "_levelStartingPoint") + " is not set");
    return;
  }
  // The entrance passes its own object and leaves the hiding to the generator, which does it only
  // after its checks; a refused level is logged there and the entrance stays shown.
  generator->Generate(_level, _difficulty, _tileLength, start->position(), _backPortalSpawnPoint,
                      &sceneObject());
}

}  // namespace Stackyard::LevelGeneration
