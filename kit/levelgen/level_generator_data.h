#pragma once
// What one excursion level is made of: the tile laid in a chain, the groups of each difficulty
// tier (tier 0 the easiest, MaxLevel the hardest) and the candidates for the level's last group.
//
// Every draw goes through the engine's seeded random, so a seeded run lays out the same level.
// A file whose tiers, level-end groups or tile cannot make a level is refused when it loads.

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/object.h"
#include "kit/levelgen/group.h"
#include "kit/levelgen/tile.h"

namespace Stackyard::LevelGeneration {

// One difficulty tier, or the set of level-end groups.
struct SpawnableGroups {
  std::vector<engine::Ref<Group>> Groups;
  static void Describe(engine::StructBuilder<SpawnableGroups>& s) {
    s.Field("Groups", &SpawnableGroups::Groups);
  }
};

class LevelGeneratorData : public engine::Asset {
  ENGINE_TYPE_NAMED(LevelGeneratorData, "Stackyard.LevelGeneration.LevelGeneratorData",
                    engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<LevelGeneratorData>& t);

  int MaxLevel() const { return static_cast<int>(_spawnableGroups.size()) - 1; }
  Tile* GetTile() const { return _tile.Get(); }
  // A random group of tier `difficulty`; none when there is no such tier or it is empty.
  Group* GetGroup(int difficulty) const;
  // A random group of a random tier below the hardest; `randomizedValue` is the tier drawn.
  Group* GetRandomGroup(int& randomizedValue) const;
  Group* GetLevelEndGroup() const;

  // Why this data cannot make a level with tiered tiles, or empty when it can.
  std::string Problem() const;

  std::vector<SpawnableGroups> _spawnableGroups;
  SpawnableGroups _levelEndGroup;
  engine::Ref<Tile> _tile;

 protected:
  void OnEnable() override;
};

}  // namespace Stackyard::LevelGeneration
