#pragma once
// The game-wide tuning asset: the main object's variables; in a scene without a main object
// (showcases, tests), the first Variables asset loaded.
//
// The main object sits above every folder that reads the variables (the chest, the player), so
// it is not looked up from here: the main object's type hands in how to reach its variables when
// the type is described, which happens before any main object can exist.

#include <optional>

#include "game/economy/variables.h"

Variables* GameVariables();

// The main object's variables (none when it has no variables asset) while a main object exists,
// std::nullopt while none does.
using MainVariablesSource = std::optional<Variables*> (*)();
void SetMainVariablesSource(MainVariablesSource source);
