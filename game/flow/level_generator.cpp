/*
 * Rejects an unusable level list as it is enabled, then maps level numbers onto its entries; a
 * list without a path skips that check.
 */
#include "game/flow/level_generator.h"

#include <algorithm>

#include "engine/core/log.h"

void LevelGenerator::Describe(engine::TypeBuilder<LevelGenerator>& t) {
  t.Field("testLevel", &LevelGenerator::testLevel).Field("levels", &LevelGenerator::levels);
}

void LevelGenerator::OnEnable() {
  // A list made at run time (tests, tools) is filled in after creation.
  if (path().empty()) return;
  if (levels.empty())
    throw engine::ContentError(path() +
                               ": levels: the list names no level template; list the templates "
                               "of the levels in the order they are played");
  // The message counts from 0, so levels[2] is the template of level 3.
  for (size_t i = 0; i < levels.size(); ++i)
    if (!levels[i])
      throw engine::ContentError(path() + ": levels[" + std::to_string(i) +
                                 "]: no level template is given");
}

Level* LevelGenerator::GetLevelFab(int levelNr) const {
  // A list still empty here would make the remainder below divide by zero.
  if (levels.empty()) {
    engine::Log::Error("LevelGenerator \"" + name() +
                       "\" has no level templates; nothing to build");
    return nullptr;
  }
  // Without the clamp, level 0 of 5 templates would give -1 % 5 = -1, a huge index once cast to
  // size_t.
  int index = (std::max(levelNr, 1) - 1) % static_cast<int>(levels.size());
  return levels[static_cast<size_t>(index)].Get();
}
