#pragma once
// An oriented box in world space: the shape of box queries (PhysicsHelper) and debug drawing.

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace Kavel::Base {

struct Box {
  engine::Vector3 halfExtents;  // half the size along the box's own axes
  engine::Vector3 center;       // world position of the centre
  engine::Quaternion rotation;  // the box's orientation

  Box() = default;
  Box(engine::Vector3 center, engine::Vector3 halfExtents, engine::Quaternion orientation)
      : halfExtents(halfExtents), center(center), rotation(orientation) {}
  Box(engine::Vector3 center, engine::Vector3 halfExtents)
      : Box(center, halfExtents, engine::Quaternion::Identity()) {}
};

}  // namespace Kavel::Base
