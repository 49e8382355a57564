#pragma once
// The player's character movement controller: the engine's character mover as it is, under a
// name of its own so the player object says what it carries.

#include "engine/physics/character_mover.h"

class PlayerCharacter : public engine::CharacterMover {
  ENGINE_TYPE(PlayerCharacter, engine::CharacterMover)
};
