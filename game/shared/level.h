#pragma once
// The marker on the root object of every level template. Loose objects of a level (freed
// bricks, flying items, particle effects) are re-parented under it, so that they go with the
// level when it is torn down.

#include "engine/core/behaviour.h"

class Level : public engine::Behaviour {
  ENGINE_TYPE(Level, engine::Behaviour)
};
