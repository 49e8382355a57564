/*
 * Runs through the libraries' registration calls and then calls StaticType on the game's own
 * types, one line per type. It keeps no state and returns nothing; what it leaves behind is the
 * set of type names that content can refer to. It therefore has to run before content naming these
 * types is loaded. The long include list is needed because calling StaticType takes the full class
 * definition.
 */
#include "game/game.h"

#include "engine/animation/animation_controller.h"
#include "engine/camera/impulse.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/ui_types.h"
#include "foundation/foundation.h"

#include "game/economy/chest.h"
#include "game/economy/coin.h"
#include "game/economy/currency_counter.h"
#include "game/economy/price.h"
#include "game/economy/variables.h"
#include "game/flow/fallen_item_return.h"
#include "game/flow/game_state.h"
#include "game/flow/level_generator.h"
#include "game/flow/level_mode.h"
#include "game/flow/load_scene.h"
#include "game/flow/main.h"
#include "game/flow/panels.h"
#include "game/flow/screenshot.h"
#include "game/inventory/inventory.h"
#include "game/player/brick_provider.h"
#include "game/player/player.h"
#include "game/player/player_character.h"
#include "game/player/player_input.h"
#include "game/player/player_pickup_behaviour.h"
#include "game/shared/level.h"
#include "game/shared/save_game_manager.h"
#include "game/structures/brick.h"
#include "game/structures/building_site.h"
#include "game/structures/instructions.h"
#include "game/structures/structure.h"
#include "game/structures/structure_blueprint.h"
#include "game/structures/structure_select.h"

void RegisterGameTypes() {
  // What the game stands on first: its content names engine and foundation types too.
  engine::RegisterTweenTypes();
  engine::RegisterCameraTypes();
  engine::RegisterAnimationTypes();
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterUiTypes();
  Kavel::RegisterFoundationTypes();
  // From here on come the game's own types. No result is used; the call is made for its effect. A
  // new reflected type that content should place needs a line in this list.
  Level::StaticType();
  FallenItemReturn::StaticType();
  LevelGenerator::StaticType();
  GameStateValue::StaticType();
  TestVariables::StaticType();
  SaveGameManager::StaticType();
  PlayerInput::StaticType();
  LoadScene::StaticType();
  MainPanel::StaticType();
  IngamePanel::StaticType();
  GameOverPanel::StaticType();
  GameDonePanel::StaticType();
  JoystickOverlay::StaticType();
  HandOverlay::StaticType();
  // IosResolution, used in this component's fields, has no line of its own: it is a plain struct
  // without ENGINE_TYPE.
  Screenshot::StaticType();
  CurrencyExplosion::StaticType();
  CurrencyCounter::StaticType();
  CurrencyCounterOverlay::StaticType();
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
  BuildingSite::StaticType();
  StructureBlueprint::StaticType();
  StructureSelect::StaticType();
  Instructions::StaticType();
  InstructionsPart::StaticType();
  // InventoryItem is not listed beside it: it has pure virtual methods, so no object of that exact
  // class can be created.
  Inventory::StaticType();
  Price::StaticType();
  Main::StaticType();
  LevelMode::StaticType();
}
