/*
 * Asks the registered source first and uses the first loaded asset only when no source is set or
 * the source answers std::nullopt.
 */
#include "game/economy/game_variables.h"

#include "engine/core/world.h"

namespace {
MainVariablesSource mainVariablesSource = nullptr;
}  // namespace

void SetMainVariablesSource(MainVariablesSource source) {
  mainVariablesSource = source;
}

Variables* GameVariables() {
  // An answer that holds null is still an answer: it is returned without trying the loaded assets.
  if (mainVariablesSource)
    if (std::optional<Variables*> fromMain = mainVariablesSource()) return *fromMain;
  auto all = engine::World::Get().content().FindAssets<Variables>();
  return all.empty() ? nullptr : all.front();
}
