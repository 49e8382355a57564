#include "kit/kit.h"

#include "kit/save/save_types.h"

namespace Stackyard {

void RegisterKitTypes() { Save::RegisterSaveTypes(); }

}  // namespace Stackyard
