/*
 * Builds levels from tiles laid end to end and takes them down again. Generate checks the request,
 * hides the entrance and records what it makes in _instantiatedLevel; DestroyLevel works from that
 * list and from the list of hidden entrances. One Problem check covers the whole asset when it is
 * loaded from a file, the other covers the requested level on each Generate.
 */
#include "kit/levelgen/level_generator.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace Stackyard::LevelGeneration {

void LevelGenerator::Describe(engine::TypeBuilder<LevelGenerator>& t) {
  t.Field("_datas", &LevelGenerator::_datas)
      .Field("_townPortal", &LevelGenerator::_townPortal)
      .Action("DestroyLevel", &LevelGenerator::DestroyLevel);
}

std::string LevelGenerator::Problem() const {
  if (!_townPortal) return "_townPortal: no portal template";
  if (_datas.empty()) return "_datas: no level data, so no level can be built";
  for (size_t i = 0; i < _datas.size(); ++i)
    if (!_datas[i]) return "_datas[" + std::to_string(i) + "] is not set";
  return {};
}

void LevelGenerator::OnEnable() {
  // A generator made at run time (tests, tools) is filled in after creation; Generate checks it.
  if (path().empty()) return;
  std::string problem = Problem();
  if (!problem.empty()) throw engine::ContentError(path() + ": " + problem);
}

std::string LevelGenerator::Problem(int level) const {
  if (!_townPortal) return "_townPortal: no portal template";
  // This has to precede the indexing below, where the cast would turn -1 into a huge index. With
  // two entries, levels 0 and 1 pass.
  if (level < 0 || level >= static_cast<int>(_datas.size()))
    return "level " + std::to_string(level) + " does not exist (_datas holds " +
           std::to_string(_datas.size()) + (_datas.size() == 1 ? " level)" : " levels)");
  const LevelGeneratorData* data = _datas[static_cast<size_t>(level)].Get();
  if (!data) return "_datas[" + std::to_string(level) + "] is not set";
  std::string p = data->Problem();
  if (!p.empty())
    return "_datas[" + std::to_string(level) + "] (" +
           (data->path().empty() ? data->name() : data->path()) + "): " + p;
  return {};
}

bool LevelGenerator::Generate(int level, int difficulty, int tileLength,
                              engine::Vector3 tileStartingPoint, engine::Vector3 backPortalPoint,
                              engine::SceneObject* levelEntrance) {
  // Checked before anything is made: a half-built level with its entrance hidden would leave
  // the player with no way in and no way out.
  std::string problem = Problem(level);
  if (!problem.empty()) {
    engine::Log::Error("Level generator " + Name() + " cannot build a level: " + problem);
    return false;
  }
  _levelEntrance = levelEntrance;
  if (levelEntrance) {
    // _levelEntrance remembers only the latest entrance, so levels built on top of one another
    // need this list to get all of theirs back.
    hiddenEntrances_.push_back(levelEntrance);
    levelEntrance->SetActive(false);
  }
  // The portal's point is an offset: a start at (10, 0, 0) with (0, 0, -5) puts it at (10, 0, -5).
  Portal* back = engine::Instantiate(*_townPortal, tileStartingPoint + backPortalPoint,
                                     engine::Quaternion::Identity());
  back->Initialize(this, /*shouldTeleport=*/false);
  _instantiatedLevel.push_back(&back->sceneObject());
  SpawnLevel(*_datas[static_cast<size_t>(level)], difficulty, tileLength, tileStartingPoint);
  return true;
}

// Tiles must be made through here, because DestroyLevel removes only what is on the list.
Tile* LevelGenerator::LayTile(const Tile& tile, engine::Vector3 at) {
  Tile* copy = engine::Instantiate(tile, at, engine::Quaternion::Identity());
  _instantiatedLevel.push_back(&copy->sceneObject());
  return copy;
}

void LevelGenerator::SpawnLevel(const LevelGeneratorData& data, int difficulty, int tileLength,
                                engine::Vector3 startingPos) {
  // The pointers taken from the data are used untested in this method, which relies on Generate
  // having found no problem with the level.
  const Tile& tile = *data.GetTile();
  const int maxLevel = data.MaxLevel();
  Tile* previous = LayTile(tile, startingPos);  // the start tile carries nothing
  int remaining = tileLength;
  int budget = difficulty;
  for (int i = 0; i < tileLength; ++i) {
    // The end point is read from the placed copy, since the template's own would not follow the
    // chain.
    previous = LayTile(tile, previous->GetEndPoint()->position());
    // remaining still includes this tile. With hardest tier 3, four tiles and a budget of 10, the
    // first needs 12 and draws at random; if it draws 1, the budget of 9 covers 3 × 3 and the
    // other three are all hardest.
    if (maxLevel * remaining <= budget) {
      previous->SpawnGroup(*data.GetGroup(maxLevel));
      budget -= maxLevel;
    } else {
      int tier = 0;
      Group* group = data.GetRandomGroup(tier);
      previous->SpawnGroup(*group);
      budget -= tier;
    }
    --remaining;
  }
  // The last two tiles are laid outside the loop, so a tileLength of 0 still gives a start, an end
  // group and a portal.
  previous = LayTile(tile, previous->GetEndPoint()->position());
  previous->SpawnGroup(*data.GetLevelEndGroup());
  previous = LayTile(tile, previous->GetEndPoint()->position());
  previous->SpawnPortal(*_townPortal, this);
}

// Tests the references rather than the list's size, because objects destroyed elsewhere leave
// empty entries behind.
bool LevelGenerator::HasLevel() const {
  for (const auto& o : _instantiatedLevel)
    if (o) return true;
  return false;
}

void LevelGenerator::DestroyLevel() {
  // Taken out of the generator first: showing an entrance runs its hooks, which may build a
  // level or remove one meanwhile. Such a level is the next one, and this removal leaves it.
  std::vector<engine::Ref<engine::SceneObject>> entrances = std::move(hiddenEntrances_);
  std::vector<engine::Ref<engine::SceneObject>> level = std::move(_instantiatedLevel);
  hiddenEntrances_.clear();
  _instantiatedLevel.clear();
  // Entries already destroyed are skipped, and with no level both lists are empty and nothing
  // happens.
  for (auto& o : level)
    if (engine::SceneObject* object = o.Get()) engine::Destroy(object);
  for (auto& entrance : entrances)
    if (engine::SceneObject* e = entrance.Get()) e->SetActive(true);
}

}  // namespace Stackyard::LevelGeneration
