#include "foundation/foundation.h"

#include "foundation/base/activate_on_keypress.h"
#include "foundation/base/base_panel.h"
#include "foundation/base/camera_shake.h"
#include "foundation/base/camera_system.h"
#include "foundation/base/follow.h"
#include "foundation/base/game_mode.h"
#include "foundation/base/game_mode_controller.h"
#include "foundation/base/kavel_global.h"
#include "foundation/base/ui_manager.h"
#include "foundation/base/player_position_updater.h"
#include "foundation/base/position_and_rotation.h"
#include "foundation/base/ragdoll_controller.h"
#include "foundation/base/values.h"

namespace Kavel {

void RegisterFoundationTypes() {
  // Each type's StaticType() registers its name on first use.
  Base::ActivateOnKeypress::StaticType();
  Base::BasePanel::StaticType();
  Base::UiElementsCollection::StaticType();
  Base::UiManager::StaticType();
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
  Base::CameraSystem::StaticType();
  Base::SimpleCameraShakeManager::StaticType();
  Base::CameraShakeCollection::StaticType();
  Base::Follow::StaticType();
  Base::PositionAndRotationValue::StaticType();
  Base::PositionAndRotationValueListener::StaticType();
  Base::PositionAndRotationUpdaterBase::StaticType();
  Base::PlayerPositionUpdater::StaticType();
  Base::RagdollController::StaticType();
}

}  // namespace Kavel
