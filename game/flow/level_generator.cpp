/*
 * Turns a saved level number into a level template by wrapping it around the ordered list.
 */
#include "game/flow/level_generator.h"

#include <algorithm>

#include "engine/core/log.h"

void LevelGenerator::Describe(engine::TypeBuilder<LevelGenerator>& t) {
  t.Field("testLevel", &LevelGenerator::testLevel).Field("levels", &LevelGenerator::levels);
}

Level* LevelGenerator::GetLevelFab(int levelNr) const {
  if (levels.empty()) {
    engine::Log::Error("LevelGenerator \"" + name() +
                       "\" has no level templates; nothing to build");
    return nullptr;
  }
  // Clamping comes first, so the remainder is never negative: 0 becomes 1, then index 0.
  int index = (std::max(levelNr, 1) - 1) % static_cast<int>(levels.size());
  return levels[static_cast<size_t>(index)].Get();
}
