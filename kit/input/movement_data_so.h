#pragma once
// How fast the kit's mover walks at full joystick deflection, in world units per second.

#include "engine/core/asset.h"
#include "engine/core/reflection.h"

namespace Stackyard::Input {

class MovementDataSO : public engine::Asset {
  ENGINE_TYPE_NAMED(MovementDataSO, "Stackyard.Input.MovementDataSO", engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<MovementDataSO>& t) {
    t.Field("SideMoveSpeed", &MovementDataSO::SideMoveSpeed)
        .Field("ForwardMoveSpeed", &MovementDataSO::ForwardMoveSpeed);
  }
  float SideMoveSpeed = 5;     // along world x, for the joystick's horizontal axis
  float ForwardMoveSpeed = 5;  // along world z, for the joystick's vertical axis
};

}  // namespace Stackyard::Input
