/*
 * Builds the type descriptions of the level generation classes through their StaticType calls, so
 * content can name them; a new class of this module needs a line here.
 */
#include "kit/levelgen/level_generation_types.h"

#include "kit/levelgen/group.h"
#include "kit/levelgen/level_generation_trigger.h"
#include "kit/levelgen/level_generator.h"
#include "kit/levelgen/level_generator_data.h"
#include "kit/levelgen/portal.h"
#include "kit/levelgen/tile.h"

namespace Stackyard::LevelGeneration {

void RegisterLevelGenerationTypes() {
  Group::StaticType();
  Tile::StaticType();
  Portal::StaticType();
  LevelGeneratorData::StaticType();
  LevelGenerator::StaticType();
  LevelGenerationTrigger::StaticType();
}

}  // namespace Stackyard::LevelGeneration
