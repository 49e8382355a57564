#pragma once

namespace Stackyard::Input {
// Makes the joystick's, mover's and channel's types known to content files.
void RegisterInputTypes();
}  // namespace Stackyard::Input
