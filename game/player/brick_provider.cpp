/*
 * Polls a key each frame and, on its press, clones the referenced structure's bricks and passes
 * the batch to SetInventory, which replaces what was stacked.
 */
#include "game/player/brick_provider.h"

#include <vector>

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "game/player/player.h"
#include "game/structures/brick.h"
#include "game/structures/structure.h"

void BrickProvider::Describe(engine::TypeBuilder<BrickProvider>& t) {
  t.Field("structure", &BrickProvider::structure);
}

void BrickProvider::Update() {
  if (!engine::Input::GetKeyDown(engine::Key::A)) return;
  Player* player = GetComponentInChildren<Player>(false);
  // Checked before cloning, so no copies are made without a player.
  if (!player || !structure) return;
  std::vector<Brick*> copies;
  for (const engine::Ref<Brick>& brick : structure->FindBricks())
    if (brick) copies.push_back(engine::Instantiate(*brick, &sceneObject()));
  player->SetInventory(copies);
}
