#pragma once
// The arcade-idle kit: pooled pickables, carrier inventories, collectors, sources and sellers,
// resources and unlockers, and a save system for shared integer variables. Scenes use it; the
// game's own classes never call it, and it calls nothing of the game or the foundation library.

namespace Stackyard {

// Makes every kit type known by its namespaced name (e.g. "Stackyard.Pickables.Pickable") so
// content files can name it. Call once at start-up, beside the game's own registration.
void RegisterKitTypes();

}  // namespace Stackyard
