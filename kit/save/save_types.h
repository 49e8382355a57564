#pragma once

namespace Stackyard::Save {
// Makes the save system's types known to content files.
void RegisterSaveTypes();
}  // namespace Stackyard::Save
