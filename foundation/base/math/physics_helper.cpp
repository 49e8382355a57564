#include "foundation/base/math/physics_helper.h"

#include "engine/physics/physics_world.h"
#include "foundation/base/math/scene_extensions.h"

namespace Kavel::Base {

using engine::PhysicsWorld;

bool PhysicsHelper::BoxCast(const Box& b, engine::Vector3 direction, Hit& hit, float maxDistance, uint32_t layerMask,
                            Triggers triggers) {
  return PhysicsWorld::Current().SweepBox(b.center, b.halfExtents, direction, hit, b.rotation, maxDistance, layerMask,
                                          triggers);
}
std::vector<PhysicsHelper::Hit> PhysicsHelper::BoxCastAll(const Box& b, engine::Vector3 direction, float maxDistance,
                                                          uint32_t layerMask, Triggers triggers) {
  return PhysicsWorld::Current().SweepBoxAll(b.center, b.halfExtents, direction, b.rotation, maxDistance, layerMask,
                                             triggers);
}
size_t PhysicsHelper::BoxCastNonAlloc(const Box& b, engine::Vector3 direction, std::span<Hit> results,
                                      float maxDistance, uint32_t layerMask, Triggers triggers) {
  return PhysicsWorld::Current().SweepBoxInto(b.center, b.halfExtents, direction, results, b.rotation, maxDistance,
                                              layerMask, triggers);
}
bool PhysicsHelper::CheckBox(const Box& b, uint32_t layerMask, Triggers triggers) {
  return PhysicsWorld::Current().TestBox(b.center, b.halfExtents, b.rotation, layerMask, triggers);
}
std::vector<engine::Collider*> PhysicsHelper::OverlapBox(const Box& b, uint32_t layerMask, Triggers triggers) {
  return PhysicsWorld::Current().OverlapBox(b.center, b.halfExtents, b.rotation, layerMask, triggers);
}
size_t PhysicsHelper::OverlapBoxNonAlloc(const Box& b, std::span<engine::Collider*> results, uint32_t layerMask,
                                         Triggers triggers) {
  return PhysicsWorld::Current().OverlapBoxInto(b.center, b.halfExtents, results, b.rotation, layerMask, triggers);
}

bool PhysicsHelper::BoxCast(const engine::BoxCollider& c, engine::Vector3 direction, Hit& hit, float maxDistance,
                            uint32_t layerMask, Triggers triggers) {
  return BoxCast(BoxColliderExtensions::GetWorldBox(c), direction, hit, maxDistance, layerMask, triggers);
}
std::vector<PhysicsHelper::Hit> PhysicsHelper::BoxCastAll(const engine::BoxCollider& c, engine::Vector3 direction,
                                                          float maxDistance, uint32_t layerMask, Triggers triggers) {
  return BoxCastAll(BoxColliderExtensions::GetWorldBox(c), direction, maxDistance, layerMask, triggers);
}
size_t PhysicsHelper::BoxCastNonAlloc(const engine::BoxCollider& c, engine::Vector3 direction, std::span<Hit> results,
                                      float maxDistance, uint32_t layerMask, Triggers triggers) {
  return BoxCastNonAlloc(BoxColliderExtensions::GetWorldBox(c), direction, results, maxDistance, layerMask, triggers);
}
bool PhysicsHelper::CheckBox(const engine::BoxCollider& c, uint32_t layerMask, Triggers triggers) {
  return CheckBox(BoxColliderExtensions::GetWorldBox(c), layerMask, triggers);
}
std::vector<engine::Collider*> PhysicsHelper::OverlapBox(const engine::BoxCollider& c, uint32_t layerMask,
                                                         Triggers triggers) {
  return OverlapBox(BoxColliderExtensions::GetWorldBox(c), layerMask, triggers);
}
size_t PhysicsHelper::OverlapBoxNonAlloc(const engine::BoxCollider& c, std::span<engine::Collider*> results,
                                         uint32_t layerMask, Triggers triggers) {
  return OverlapBoxNonAlloc(BoxColliderExtensions::GetWorldBox(c), results, layerMask, triggers);
}

}  // namespace Kavel::Base
