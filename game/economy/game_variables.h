#pragma once
// The game-wide tuning asset: the main object's variables; in a scene without a main object
// (showcases, tests), the first Variables asset loaded.

#include "game/flow/variables.h"

Variables* GameVariables();
