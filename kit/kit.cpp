#include "kit/kit.h"

namespace Stackyard {

void RegisterKitTypes() {}

}  // namespace Stackyard
