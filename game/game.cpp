#include "game/game.h"

#include "game/flow/game_state.h"
#include "game/flow/level.h"
#include "game/flow/level_generator.h"

void RegisterGameTypes() {
  Level::StaticType();
  LevelGenerator::StaticType();
  GameStateValue::StaticType();
  TestVariables::StaticType();
}
