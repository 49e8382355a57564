#pragma once
// The root object of the level an object belongs to: the nearest ancestor (or the object itself)
// carrying the Level marker, inactive ones included. Loose bricks, flying items and particle
// effects are parked there so they go with the level. Outside any level (tests, tools) there is
// none, and callers park such objects at the scene root instead.

#include "engine/core/scene_object.h"
#include "game/shared/level.h"

inline engine::SceneObject* FindLevelRoot(const engine::SceneObject& object) {
  Level* level = object.GetComponentInParent<Level>(true);
  return level ? &level->sceneObject() : nullptr;
}
