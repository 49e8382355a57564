#include "game/game.h"

#include "game/economy/chest.h"
#include "game/economy/coin.h"
#include "game/economy/price.h"
#include "game/flow/game_state.h"
#include "game/flow/level.h"
#include "game/flow/level_generator.h"
#include "game/flow/save_game_manager.h"
#include "game/flow/variables.h"
#include "game/inventory/inventory.h"
#include "game/player/brick_provider.h"
#include "game/player/player.h"
#include "game/player/player_character.h"
#include "game/player/player_input.h"
#include "game/player/player_pickup_behaviour.h"
#include "game/structures/brick.h"
#include "game/structures/instructions.h"
#include "game/structures/structure.h"
#include "game/structures/structure_blueprint.h"
#include "game/structures/structure_select.h"

void RegisterGameTypes() {
  Level::StaticType();
  LevelGenerator::StaticType();
  GameStateValue::StaticType();
  TestVariables::StaticType();
  SaveGameManager::StaticType();
  PlayerInput::StaticType();
  PlayerCharacter::StaticType();
  Player::StaticType();
  PlayerPickupBehaviour::StaticType();
  BrickProvider::StaticType();
  Variables::StaticType();
  Coin::StaticType();
  Chest::StaticType();
  Brick::StaticType();
  BrickDestroyParticle::StaticType();
  Structure::StaticType();
  StructureBlueprint::StaticType();
  StructureSelect::StaticType();
  Instructions::StaticType();
  InstructionsPart::StaticType();
  Inventory::StaticType();
  Price::StaticType();
}
