/*
 * Calls StaticType on the input assets and components so that content can name them; a new input
 * type needs its own line in this list.
 */
#include "kit/input/input_types.h"

#include "kit/input/arcade_idle_mover.h"
#include "kit/input/enemy_ai.h"
#include "kit/input/input_channel_so.h"
#include "kit/input/movement_data_so.h"
#include "kit/input/player_animation_manager.h"
#include "kit/input/ui_joystick.h"

namespace Stackyard::Input {

void RegisterInputTypes() {
  InputChannelSO::StaticType();
  MovementDataSO::StaticType();
  UIJoystick::StaticType();
  ArcadeIdleMover::StaticType();
  PlayerAnimationManager::StaticType();
  EnemyAI::StaticType();
}

}  // namespace Stackyard::Input
