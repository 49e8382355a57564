#include "foundation/foundation.h"

#include "foundation/base/activate_on_keypress.h"

namespace Kavel {

void RegisterFoundationTypes() {
  // Each type's StaticType() registers its name on first use.
  Base::ActivateOnKeypress::StaticType();
}

}  // namespace Kavel
