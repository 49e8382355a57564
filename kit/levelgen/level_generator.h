#pragma once
// The kit's excursion-level builder, a shared data asset. Generate hides the entrance, puts a
// back portal near the start and lays a straight chain of tileLength + 3 tiles: an empty start
// tile, tileLength tiles each carrying a group of some difficulty tier, a tile with a level-end
// group and a tile with the far portal. DestroyLevel removes all of it and shows the entrance
// again. Nothing of a level is saved: entering again builds a new random one.
//
// The tier budget: while the budget still covers the hardest tier on every remaining group tile,
// a tile gets the hardest tier and the budget drops by that tier; otherwise the tile gets a
// random tier below the hardest and the budget drops by the tier drawn. So a budget of
// MaxLevel × tileLength or more gives only hardest tiles, and a budget that runs short mixes
// easier ones in until the rest can all be hardest.
//
// A second level made before the first is removed joins the first's objects: one DestroyLevel
// removes both and shows every entrance that was hidden meanwhile. A level built by the hooks
// of an entrance being shown again (inside DestroyLevel) is the next level: that removal leaves
// it standing, with its own entrance hidden.

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector3.h"
#include "kit/levelgen/level_generator_data.h"
#include "kit/levelgen/portal.h"

namespace Stackyard::LevelGeneration {

class LevelGenerator : public engine::Asset {
  ENGINE_TYPE_NAMED(LevelGenerator, "Stackyard.LevelGeneration.LevelGenerator", engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<LevelGenerator>& t);

  // Builds level `level` (an index into _datas). A level that does not exist, or data that
  // cannot make one, builds nothing and leaves the entrance shown: the error line names the
  // generator and the problem, and the result is false.
  bool Generate(int level, int difficulty, int tileLength, engine::Vector3 tileStartingPoint,
                engine::Vector3 backPortalPoint, engine::SceneObject* levelEntrance);
  void DestroyLevel();

  bool HasLevel() const;
  // Why no level at all can be built (no town portal, no data, data not set), or empty. A
  // generator file with a problem is a load error naming the file and the field, so a broken
  // generator shows when the content loads, not when someone first enters.
  std::string Problem() const;
  // The objects of the current level, in the order made: the back portal, then the tiles from the
  // start tile to the far portal's tile. Content placed on a tile is the tile's child.
  const std::vector<engine::Ref<engine::SceneObject>>& InstantiatedLevel() const {
    return _instantiatedLevel;
  }
  engine::SceneObject* LevelEntrance() const { return _levelEntrance.Get(); }

  std::vector<engine::Ref<LevelGeneratorData>> _datas;
  engine::Ref<Portal> _townPortal;

 protected:
  void OnEnable() override;

 private:
  std::string Problem(int level) const;
  void SpawnLevel(const LevelGeneratorData& data, int difficulty, int tileLength,
                  engine::Vector3 startingPos);
  Tile* LayTile(const Tile& tile, engine::Vector3 at);
  std::string Name() const { return path().empty() ? name() : path(); }

  engine::Ref<engine::SceneObject> _levelEntrance;
  std::vector<engine::Ref<engine::SceneObject>>
      hiddenEntrances_;  // every one hidden since the last removal
  std::vector<engine::Ref<engine::SceneObject>> _instantiatedLevel;
};

}  // namespace Stackyard::LevelGeneration
