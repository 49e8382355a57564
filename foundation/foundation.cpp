#include "foundation/foundation.h"

#include "foundation/base/game_mode.h"
#include "foundation/base/game_mode_controller.h"
#include "foundation/base/kavel_global.h"

namespace Kavel {

void RegisterFoundationTypes() {
  // Each type's StaticType() registers its name on first use.
  Base::KavelGlobal::StaticType();
  Base::GameMode::StaticType();
  Base::GameModeController::StaticType();
}

}  // namespace Kavel
