#pragma once
// Marks a template that a tile can carry as one group: pickables to collect, obstacles, a
// level's finishing set piece. What a group holds is the scene's business.

#include "engine/core/behaviour.h"
#include "engine/core/reflection.h"

namespace Stackyard::LevelGeneration {

class Group : public engine::Behaviour {
  ENGINE_TYPE_NAMED(Group, "Stackyard.LevelGeneration.Group", engine::Behaviour)
};

}  // namespace Stackyard::LevelGeneration
