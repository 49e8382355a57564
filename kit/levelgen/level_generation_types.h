#pragma once
// Registers the excursion-level types under their namespaced names.

namespace Stackyard::LevelGeneration {

void RegisterLevelGenerationTypes();

}  // namespace Stackyard::LevelGeneration
