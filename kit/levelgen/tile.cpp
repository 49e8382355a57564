/*
 * Places copies of groups and portals on a tile. Both spawn methods start from Centre, add the
 * height offset in world space and then make the copy a child of the tile.
 */
#include "kit/levelgen/tile.h"

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "kit/levelgen/group.h"
#include "kit/levelgen/portal.h"

namespace Stackyard::LevelGeneration {

void Tile::Describe(engine::TypeBuilder<Tile>& t) {
  t.Field("_spawnRange", &Tile::_spawnRange)
      .Field("_centerPoint", &Tile::_centerPoint)
      .Field("_endPoint", &Tile::_endPoint)
      .Field("_heightOffsetForGroup", &Tile::_heightOffsetForGroup);
}

// Falls back to the tile's own position when no centre point is set.
engine::Vector3 Tile::Centre() const {
  const engine::Transform* c = _centerPoint.Get();
  return c ? c->position() : transform().position();
}

engine::SceneObject* Tile::SpawnGroup(const Group& group) {
  // x is drawn before z, so a seed gives the same spots.
  const float x = engine::Random::Range(-_spawnRange.x, _spawnRange.x);
  // The range's y serves world z: with a centre at x 10, z 20 and a range of (3, 2), groups land
  // between x 7 and 13 and z 18 and 22.
  const float z = engine::Random::Range(-_spawnRange.y, _spawnRange.y);
  const engine::Vector3 c = Centre();
  engine::SceneObject* copy =
      engine::Instantiate(group.sceneObject(), {c.x + x, c.y + _heightOffsetForGroup, c.z + z},
                          engine::Quaternion::Euler(0, 180, 0));
  // The position was worked out in world space, so the pose must survive the change of parent.
  copy->SetParent(&sceneObject(), /*keepWorldPose=*/true);
  return copy;
}

Portal* Tile::SpawnPortal(const Portal& portal, LevelGenerator* blg) {
  engine::Vector3 at = Centre();
  at.y += _heightOffsetForGroup;
  Portal* copy = engine::Instantiate(portal, at, engine::Quaternion::Identity());
  copy->sceneObject().SetParent(&sceneObject(), /*keepWorldPose=*/true);
  copy->Initialize(blg, /*shouldTeleport=*/true);
  return copy;
}

}  // namespace Stackyard::LevelGeneration
