/*
 * Ends an excursion when an object with an ArcadeIdleMover enters the trigger. Initialize, called
 * on a fresh copy, replaces the generator and teleport setting that came with the template.
 */
#include "kit/levelgen/portal.h"

#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "kit/input/arcade_idle_mover.h"
#include "kit/levelgen/level_generator.h"

namespace Stackyard::LevelGeneration {

void Portal::Describe(engine::TypeBuilder<Portal>& t) {
  t.Field("_levelGenerator", &Portal::_levelGenerator)
      .Field("_shouldTeleport", &Portal::_shouldTeleport);
}

void Portal::Initialize(LevelGenerator* blg, bool shouldTeleport) {
  _levelGenerator = blg;
  _shouldTeleport = shouldTeleport;
}

LevelGenerator* Portal::Generator() const {
  return _levelGenerator.Get();
}

void Portal::OnTriggerEnter(engine::Collider& other) {
  engine::SceneObject& visitor = other.sceneObject();
  if (!visitor.GetComponent<Input::ArcadeIdleMover>()) return;
  if (_shouldTeleport) visitor.transform().SetPosition({0, 0, 0});
  // Comes after the move, so a teleported visitor has left before the level's objects go. Without
  // a generator nothing is removed.
  if (LevelGenerator* g = _levelGenerator.Get()) g->DestroyLevel();
}

}  // namespace Stackyard::LevelGeneration
