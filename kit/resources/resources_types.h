#pragma once

namespace Stackyard::Resources {
// Makes the resources' and unlocker's types known to content files.
void RegisterResourceTypes();
}  // namespace Stackyard::Resources
