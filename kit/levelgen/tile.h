#pragma once
// One ground tile of an excursion level. The next tile starts at _endPoint; a group lands at a
// random spot within ±_spawnRange.x along world x and ±_spawnRange.y along world z of the centre,
// _heightOffsetForGroup above it, turned to face back towards the start. A tile's content is its
// child and goes with it.

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"

namespace Stackyard::LevelGeneration {

class Group;
class Portal;
class LevelGenerator;

class Tile : public engine::Behaviour {
  ENGINE_TYPE_NAMED(Tile, "Stackyard.LevelGeneration.Tile", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Tile>& t);

  engine::Transform* GetEndPoint() const { return _endPoint.Get(); }
  // The copy placed on the tile.
  engine::SceneObject* SpawnGroup(const Group& group);
  Portal* SpawnPortal(const Portal& portal, LevelGenerator* blg);

  engine::Vector2 _spawnRange;
  engine::Ref<engine::Transform> _centerPoint;
  engine::Ref<engine::Transform> _endPoint;
  float _heightOffsetForGroup = 0;

 private:
  engine::Vector3 Centre() const;
};

}  // namespace Stackyard::LevelGeneration
