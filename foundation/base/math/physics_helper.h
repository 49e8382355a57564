#pragma once
// Box queries for a Box or a box collider (through its world box), over the engine's box
// sweeps and overlaps; results as the engine gives them (physics_world.h).

#include <span>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "foundation/base/math/box.h"

namespace Kavel::Base {

// Which colliders a box query sees: the layers (bit n = layer n) and whether triggers count.
// Callers name what they change: PhysicsHelper::BoxCast(box, dir, hit, 10, {.layers = 1u << 5}).
struct BoxQueryFilter {
  uint32_t layers = engine::ALL_LAYERS;
  engine::QueryTriggers triggers = engine::QueryTriggers::UseSettings;
};

struct PhysicsHelper {
  using Hit = engine::PhysicsHit;
  using Triggers = engine::QueryTriggers;
  using Filter = BoxQueryFilter;
  static constexpr uint32_t ALL = engine::ALL_LAYERS;

  static bool BoxCast(const Box& box, engine::Vector3 direction, Hit& hit, float maxDistance = 1e5f,
                      Filter filter = {});
  static std::vector<Hit> BoxCastAll(const Box& box, engine::Vector3 direction,
                                     float maxDistance = 1e5f, Filter filter = {});
  static size_t BoxCastNonAlloc(const Box& box, engine::Vector3 direction, std::span<Hit> results,
                                float maxDistance = 1e5f, Filter filter = {});
  static bool CheckBox(const Box& box, Filter filter = {});
  static std::vector<engine::Collider*> OverlapBox(const Box& box, Filter filter = {});
  static size_t OverlapBoxNonAlloc(const Box& box, std::span<engine::Collider*> results,
                                   Filter filter = {});

  static bool BoxCast(const engine::BoxCollider& c, engine::Vector3 direction, Hit& hit,
                      float maxDistance = 1e5f, Filter filter = {});
  static std::vector<Hit> BoxCastAll(const engine::BoxCollider& c, engine::Vector3 direction,
                                     float maxDistance = 1e5f, Filter filter = {});
  static size_t BoxCastNonAlloc(const engine::BoxCollider& c, engine::Vector3 direction,
                                std::span<Hit> results, float maxDistance = 1e5f,
                                Filter filter = {});
  static bool CheckBox(const engine::BoxCollider& c, Filter filter = {});
  static std::vector<engine::Collider*> OverlapBox(const engine::BoxCollider& c,
                                                   Filter filter = {});
  static size_t OverlapBoxNonAlloc(const engine::BoxCollider& c,
                                   std::span<engine::Collider*> results, Filter filter = {});
};

}  // namespace Kavel::Base
