#pragma once
// A world's state digest: one 64-bit hash over what decides how play goes on from here, so two
// runs can be compared frame by frame and the first frame where they part found.
//
// It takes, in hierarchy order over the live scenes (loaded ones, then the kept one): every
// object's name, active flag, layer and local pose, its components' types and enabled flags,
// and every state part their types describe (TypeBuilder::State: bodies' velocities,
// inventories, coins, a level's state, …); then the loaded assets' state parts (the kit's
// variables), the random generator's state and the clocks. Cost: one walk over the live
// objects; meant for the end of a run or every N frames, not every frame of a shipped game.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflection.h"

namespace engine {

class World;

uint64_t StateDigest(World& world);

// The same walk, kept apart per component (and per asset, and one entry for the random
// generator and the clocks), to find where two runs with different digests part. `where` names
// the object by its path from the scene root ("Main/Level/Player#2" for the third component).
struct StatePart {
  std::string where;
  std::string type;
  uint64_t hash = 0;
};
std::vector<StatePart> StateDigestParts(World& world);

// Adds a state part to a type whose description is made elsewhere (a library's component).
template <class T>
void AddStatePart(void (*part)(const T&, StateHasher&)) {
  T::StaticType().AddStatePart(
      [part](const Object& o, StateHasher& h) { part(static_cast<const T&>(o), h); });
}

}  // namespace engine
