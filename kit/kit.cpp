#include "kit/kit.h"

#include "kit/input/input_types.h"
#include "kit/save/save_types.h"

namespace Stackyard {

void RegisterKitTypes() {
  Save::RegisterSaveTypes();
  Input::RegisterInputTypes();
}

}  // namespace Stackyard
