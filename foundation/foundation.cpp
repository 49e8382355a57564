#include "foundation/foundation.h"

namespace Kavel {

void RegisterFoundationTypes() {
  // Each type's StaticType() registers its name on first use.
}

}  // namespace Kavel
