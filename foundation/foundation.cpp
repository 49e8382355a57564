/*
 * Calls StaticType() on one reflected type after another purely for its side effect: the results
 * are dropped and the registered names remain. It has to run before content that refers to these
 * types by name is loaded. A type added to the library needs its own line here, or its name stays
 * unknown until other code happens to call its StaticType(). A second run registers nothing new.
 */
#include "foundation/foundation.h"

#include "foundation/base/camera/camera_shake.h"
#include "foundation/base/camera/camera_system.h"
#include "foundation/base/camera/follow.h"
#include "foundation/base/debug/activate_on_keypress.h"
#include "foundation/base/modes/game_mode.h"
#include "foundation/base/modes/game_mode_controller.h"
#include "foundation/base/pose/player_position_updater.h"
#include "foundation/base/pose/position_and_rotation.h"
#include "foundation/base/ragdoll/ragdoll_controller.h"
#include "foundation/base/singletons/kavel_global.h"
#include "foundation/base/ui/base_panel.h"
#include "foundation/base/ui/ui_manager.h"
#include "foundation/base/values/values.h"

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
  // A value and its listener are separate types with separate registrations, so a new kind of
  // value needs two lines: listing the value alone would leave its listener unknown by name.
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
