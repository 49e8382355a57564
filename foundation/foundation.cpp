#include "foundation/foundation.h"

#include "foundation/base/game_mode.h"
#include "foundation/base/game_mode_controller.h"
#include "foundation/base/kavel_global.h"
#include "foundation/base/player_position_updater.h"
#include "foundation/base/position_and_rotation.h"
#include "foundation/base/ragdoll_controller.h"
#include "foundation/base/values.h"

namespace Kavel {

void RegisterFoundationTypes() {
  // Each type's StaticType() registers its name on first use.
  Base::KavelGlobal::StaticType();
  Base::GameMode::StaticType();
  Base::GameModeController::StaticType();
  Base::BoolValue::StaticType();
  Base::BoolValueListener::StaticType();
  Base::ColorValue::StaticType();
  Base::ColorValueListener::StaticType();
  Base::FloatValue::StaticType();
  Base::FloatValueListener::StaticType();
  Base::IntValue::StaticType();
  Base::IntValueListener::StaticType();
  Base::QuaternionValue::StaticType();
  Base::QuaternionValueListener::StaticType();
  Base::StringValue::StaticType();
  Base::StringValueListener::StaticType();
  Base::Vector3Value::StaticType();
  Base::Vector3ValueListener::StaticType();
  Base::PositionAndRotationValue::StaticType();
  Base::PositionAndRotationValueListener::StaticType();
  Base::PositionAndRotationUpdaterBase::StaticType();
  Base::PlayerPositionUpdater::StaticType();
  Base::RagdollController::StaticType();
}

}  // namespace Kavel
