#pragma once
// The foundation library's one start-up call: makes every reflected type of the library known
// by name, so content files can place them.

namespace Kavel {
void RegisterFoundationTypes();
}  // namespace Kavel
