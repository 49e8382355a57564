/*
 * Runs box sweeps, touch tests and overlaps against the current physics world. The Box overloads
 * split the box into centre, half extents and rotation and hand these to the engine with the
 * filter's layers and trigger setting; they hold no state and look the world up on each call. The
 * collider overloads first turn the collider into a world box and then call the Box overload of
 * the same name, so both kinds of query share one path to the engine.
 */
#include "foundation/base/math/physics_helper.h"

#include "engine/physics/physics_world.h"
#include "foundation/base/math/scene_extensions.h"

namespace Kavel::Base {

using engine::PhysicsWorld;

bool PhysicsHelper::BoxCast(const Box& b, engine::Vector3 direction, Hit& hit, float maxDistance,
                            Filter filter) {
  // Argument order differs between the engine calls: rotation comes after hit here but right after
  // direction in SweepBoxAll.
  return PhysicsWorld::Current().SweepBox(b.center, b.halfExtents, direction, hit, b.rotation,
                                          maxDistance, filter.layers, filter.triggers);
}
std::vector<PhysicsHelper::Hit> PhysicsHelper::BoxCastAll(const Box& b, engine::Vector3 direction,
                                                          float maxDistance, Filter filter) {
  return PhysicsWorld::Current().SweepBoxAll(b.center, b.halfExtents, direction, b.rotation,
                                             maxDistance, filter.layers, filter.triggers);
}
size_t PhysicsHelper::BoxCastNonAlloc(const Box& b, engine::Vector3 direction,
                                      std::span<Hit> results, float maxDistance, Filter filter) {
  return PhysicsWorld::Current().SweepBoxInto(b.center, b.halfExtents, direction, results,
                                              b.rotation, maxDistance, filter.layers,
                                              filter.triggers);
}
bool PhysicsHelper::CheckBox(const Box& b, Filter filter) {
  return PhysicsWorld::Current().TestBox(b.center, b.halfExtents, b.rotation, filter.layers,
                                         filter.triggers);
}
std::vector<engine::Collider*> PhysicsHelper::OverlapBox(const Box& b, Filter filter) {
  return PhysicsWorld::Current().OverlapBox(b.center, b.halfExtents, b.rotation, filter.layers,
                                            filter.triggers);
}
size_t PhysicsHelper::OverlapBoxNonAlloc(const Box& b, std::span<engine::Collider*> results,
                                         Filter filter) {
  return PhysicsWorld::Current().OverlapBoxInto(b.center, b.halfExtents, results, b.rotation,
                                                filter.layers, filter.triggers);
}

bool PhysicsHelper::BoxCast(const engine::BoxCollider& c, engine::Vector3 direction, Hit& hit,
                            float maxDistance, Filter filter) {
  // GetWorldBox returns a Box, so this resolves to the Box overload and does not recurse. A
  // collider of size 2 at world scale 3 gives a half extent of 2 * 3 * 0.5 = 3 on that axis.
  return BoxCast(BoxColliderExtensions::GetWorldBox(c), direction, hit, maxDistance, filter);
}
std::vector<PhysicsHelper::Hit> PhysicsHelper::BoxCastAll(const engine::BoxCollider& c,
                                                          engine::Vector3 direction,
                                                          float maxDistance, Filter filter) {
  return BoxCastAll(BoxColliderExtensions::GetWorldBox(c), direction, maxDistance, filter);
}
size_t PhysicsHelper::BoxCastNonAlloc(const engine::BoxCollider& c, engine::Vector3 direction,
                                      std::span<Hit> results, float maxDistance, Filter filter) {
  return BoxCastNonAlloc(BoxColliderExtensions::GetWorldBox(c), direction, results, maxDistance,
                         filter);
}
bool PhysicsHelper::CheckBox(const engine::BoxCollider& c, Filter filter) {
  return CheckBox(BoxColliderExtensions::GetWorldBox(c), filter);
}
std::vector<engine::Collider*> PhysicsHelper::OverlapBox(const engine::BoxCollider& c,
                                                         Filter filter) {
  // Just the collider's shape is passed on, not its identity, so nothing here leaves the collider
  // itself out of the results; the filter's layers are the way to do that.
  return OverlapBox(BoxColliderExtensions::GetWorldBox(c), filter);
}
size_t PhysicsHelper::OverlapBoxNonAlloc(const engine::BoxCollider& c,
                                         std::span<engine::Collider*> results, Filter filter) {
  return OverlapBoxNonAlloc(BoxColliderExtensions::GetWorldBox(c), results, filter);
}

}  // namespace Kavel::Base
