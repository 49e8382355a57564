#include "foundation/foundation.h"

#include "foundation/base/ragdoll_controller.h"

namespace Kavel {

void RegisterFoundationTypes() {
  // Each type's StaticType() registers its name on first use.
  Base::RagdollController::StaticType();
}

}  // namespace Kavel
