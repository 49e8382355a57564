#pragma once
// Keeps an object on the player's published position, upright: the published rotation is
// ignored and the object keeps the identity rotation.

#include "foundation/base/pose/position_and_rotation.h"

namespace Kavel::Base {

class PlayerPositionUpdater : public PositionAndRotationUpdaterBase {
  ENGINE_TYPE(PlayerPositionUpdater, PositionAndRotationUpdaterBase)
 public:
  void OnChange(PositionAndRotation posAndRot) override {
    transform().SetPositionAndRotation(posAndRot.position, engine::Quaternion::Identity());
  }
};

}  // namespace Kavel::Base
