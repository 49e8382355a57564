#include "game/flow/game_variables.h"

#include "engine/core/world.h"
#include "game/flow/main.h"

Variables* GameVariables() {
  engine::World& world = engine::World::Get();
  if (world.FindFirst<Main>()) return Main::Instance()->Variables();
  auto all = world.content().FindAssets<Variables>();
  return all.empty() ? nullptr : all.front();
}
