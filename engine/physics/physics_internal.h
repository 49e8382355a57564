#pragma once
// Internal to engine/physics: the records behind colliders and bodies, and Bullet conversions.
// Nothing outside this folder includes it (Bullet stays out of the public headers).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Collider;
class RigidBody;

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

// Tags in btCollisionObject::getUserIndex(), telling what getUserPointer() points to.
enum : int { TAG_COLLIDER = 1, TAG_BODY = 2, TAG_QUERY = 3 };

struct BodyRecord;

struct ColliderRecord {
  Collider* collider = nullptr;
  uint32_t serial = 0;          // order of joining: ties and result order
  size_t slot = 0;              // index in the world's collider list
  BodyRecord* body = nullptr;   // the body it belongs to (solid or trigger), or none
  int childIndex = -1;          // its place in the body's shape (solid ones)
  Vector3 localPos;             // pose relative to the body (solid ones)
  Quaternion localRot;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // own object: static solids and all triggers
  Vector3 pos;                  // pose last given to the own object
  Quaternion rot;
  int layer = 0;
  bool trigger = false;
  uint64_t movedStep = 0;     // the last step in which the own object was moved
  uint64_t testedAt = 0;      // triggers: the world's change count when last tested
  bool movesWithBody() const { return body != nullptr; }
};

struct BodyRecord {
  RigidBody* body = nullptr;
  uint32_t serial = 0;
  size_t slot = 0;
  std::unique_ptr<btRigidBody> bt;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> empty;   // a body without colliders
  std::vector<ColliderRecord*> solids;       // child order
  std::vector<ColliderRecord*> triggers;
  Vector3 writtenPos;                        // local pose last written to / read from the transform
  Quaternion writtenRot;
  bool movePending = false;
  Vector3 movePos;
  Quaternion moveRot;
  int layer = 0;
  bool kinematic = false;
  bool detect = true;
};

}  // namespace engine
