#pragma once
// A marker for enemies; it has no fields and does nothing. Scenes and their own components find
// enemies by it.

#include "engine/core/behaviour.h"
#include "engine/core/reflection.h"

namespace Stackyard::Input {

class EnemyAI : public engine::Behaviour {
  ENGINE_TYPE_NAMED(EnemyAI, "Stackyard.Input.EnemyAI", engine::Behaviour)
};

}  // namespace Stackyard::Input
