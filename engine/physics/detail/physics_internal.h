#pragma once
// Internal to engine/physics: the records behind colliders and bodies, and Bullet conversions.
// Only engine/physics and its own tests and benchmarks include it (Bullet stays out of the
// public headers).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/collider.h"

namespace engine {

class Collider;
class RigidBody;
class Transform;

inline btVector3 ToBt(Vector3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform ToBt(Vector3 p, Quaternion q) {
  return btTransform(ToBt(q), ToBt(p));
}

// Tags in btCollisionObject::getUserIndex(), telling what getUserPointer() points to.
// A body whose record left carries TAG_LEAVING (and no pointer) until it leaves Bullet's world.
enum : int { TAG_COLLIDER = 1, TAG_BODY = 2, TAG_QUERY = 3, TAG_LEAVING = 4 };

struct BodyRecord;

struct ColliderRecord {
  Collider* collider = nullptr;
  const void* sceneObject = nullptr;  // the collider's object, to tell it from its body's
  uint32_t serial = 0;                // order of joining: ties and result order
  size_t slot = 0;                    // index in the world's collider list
  BodyRecord* body = nullptr;         // the body it belongs to (solid or trigger), or none
  int childIndex = -1;                // its place in the body's shape (solid ones)
  Vector3 localPos;                   // pose relative to the body (solid ones)
  Quaternion localRot;
  ShapeDescription description;  // what `shape` was made from
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // own object: static solids and all triggers
  Vector3 pos;                                // pose last given to the own object
  Quaternion rot;
  int layer = 0;
  bool trigger = false;
  uint64_t movedStep = 0;  // the last step in which the own object was moved
  uint64_t testedAt = 0;   // triggers: the world's change count when last tested
  size_t ownSlot = 0;      // index in the world's list of colliders with their own object
  uint32_t pairCount = 0;  // trigger pairs it is part of (either side)
  bool rehoming = false;   // its body left: rebuilt before the next step or query
  size_t rehomeSlot = 0;   // index in the world's list of those
  bool movesWithBody() const { return body != nullptr; }
};

// Aligned so that what the write-back after each step reads of an awake body, kept at the
// front, is one cache line.
struct alignas(64) BodyRecord {
  Transform* transform = nullptr;  // the object's, which the step writes
  // The transform's parent: kept from the body's build and from each sync that is told of a
  // change above it (which a reparenting always tells), so the write-back need not ask the
  // object for it.
  const Transform* parent = nullptr;
  Vector3 writtenPos;  // local pose last written to / read from the transform
  Quaternion writtenRot;
  float spinLimit = 7.0f;  // the body's maxAngularSpeed, at hand for the step
  bool movePending = false;

  RigidBody* body = nullptr;
  const void* sceneObject = nullptr;
  uint32_t serial = 0;
  size_t slot = 0;
  std::unique_ptr<btRigidBody> bt;
  std::unique_ptr<btCompoundShape> compound;
  // The shape of a body that is not a compound: its one centred collider's made again (Bullet
  // reads a body's shape for every contact, and this one is made just before the body, beside it
  // in memory, where the collider's own lies among its object's parts), or a small sphere for a
  // body without colliders.
  std::unique_ptr<btCollisionShape> single;
  std::vector<ColliderRecord*> solids;  // child order
  uint32_t solidsElsewhere = 0;         // solids on other objects than the body's
  std::vector<ColliderRecord*> triggers;
  Vector3 movePos;
  Quaternion moveRot;
  int layer = 0;
  bool kinematic = false;
  bool detect = true;
  // A body joins Bullet's world once it has its colliders: until the next step (or query) it
  // waits in the join queue without a Bullet body, so a level of thousands of bodies builds
  // each one once instead of once per collider.
  bool queued = false;
  size_t queueSlot = 0;
  bool everyStep = false;  // on the list of bodies each step looks at
  size_t everyStepSlot = 0;
  uint8_t changes = 0;  // transform changes waiting for an every-step sync
};

}  // namespace engine
