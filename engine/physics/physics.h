#pragma once
// engine/physics in one include, and its start-up call.

#include "engine/core/debug_lines.h"
#include "engine/physics/bare_bullet.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/range_sensor.h"
#include "engine/physics/rigid_body.h"

namespace engine {
// Makes every reflected type of the physics library known by name, for content files.
void RegisterPhysicsTypes();
}  // namespace engine
