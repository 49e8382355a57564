/*
 * Draws random groups for the level builder and checks beforehand that the data can supply them.
 * The group getters share Pick, which draws from one set. Problem goes through the tile, the tiers
 * and the level-end set; it runs when a file loads and again before the generator builds.
 */
#include "kit/levelgen/level_generator_data.h"

#include "engine/core/content.h"
#include "engine/core/random.h"

namespace Stackyard::LevelGeneration {

void LevelGeneratorData::Describe(engine::TypeBuilder<LevelGeneratorData>& t) {
  t.Field("_spawnableGroups", &LevelGeneratorData::_spawnableGroups)
      .Field("_levelEndGroup", &LevelGeneratorData::_levelEndGroup)
      .Field("_tile", &LevelGeneratorData::_tile);
}

namespace {

// The upper bound is not drawn, so three groups give index 0, 1 or 2. An empty set returns before
// any draw.
Group* Pick(const SpawnableGroups& set) {
  if (set.Groups.empty()) return nullptr;
  return set
      .Groups[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(set.Groups.size())))]
      .Get();
}

std::string SetProblem(const SpawnableGroups& set, const std::string& what) {
  if (set.Groups.empty()) return what + " has no groups";
  for (size_t i = 0; i < set.Groups.size(); ++i)
    if (!set.Groups[i]) return what + ": Groups[" + std::to_string(i) + "] is not set";
  return {};
}

}  // namespace

// Without tiers MaxLevel is -1, so even difficulty 0 gives null.
Group* LevelGeneratorData::GetGroup(int difficulty) const {
  if (difficulty < 0 || difficulty > MaxLevel()) return nullptr;
  return Pick(_spawnableGroups[static_cast<size_t>(difficulty)]);
}

Group* LevelGeneratorData::GetRandomGroup(int& randomizedValue) const {
  // With three tiers MaxLevel is 2 and the draw gives 0 or 1. The caller needs the tier to lower
  // its budget.
  randomizedValue = engine::Random::Range(0, MaxLevel());
  return GetGroup(randomizedValue);
}

Group* LevelGeneratorData::GetLevelEndGroup() const {
  return Pick(_levelEndGroup);
}

// Stops at the first problem and names the field and index. _endPoint is required because the
// generator lays the next tile there.
std::string LevelGeneratorData::Problem() const {
  const Tile* tile = _tile.Get();
  if (!tile) return "_tile: no tile template";
  if (!tile->_centerPoint) return "_tile: the tile has no _centerPoint";
  if (!tile->_endPoint) return "_tile: the tile has no _endPoint";
  if (_spawnableGroups.empty()) return "_spawnableGroups: there is no difficulty tier";
  for (size_t k = 0; k < _spawnableGroups.size(); ++k) {
    std::string p = SetProblem(_spawnableGroups[k], "_spawnableGroups[" + std::to_string(k) +
                                                        "] (tier " + std::to_string(k) + ")");
    if (!p.empty()) return p;
  }
  return SetProblem(_levelEndGroup, "_levelEndGroup");
}

void LevelGeneratorData::OnEnable() {
  // Data made at run time (tests, tools) is filled in after creation; the generator checks it
  // before building from it.
  if (path().empty()) return;
  std::string problem = Problem();
  if (!problem.empty()) throw engine::ContentError(path() + ": " + problem);
}

}  // namespace Stackyard::LevelGeneration
