// The sync between transforms and Bullet around the simulation: what code moved goes in before
// it, what the simulation moved comes out after it.

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/physics_world_state.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {

// A world pose worked out from a parent's matrix differs from the one it was made from by
// rounding: nearer than this, the body is where the simulation left it.
bool Near(Vector3 a, const btVector3& b) {
  const float scale = 1.0f + std::max({std::abs(a.x), std::abs(a.y), std::abs(a.z)});
  const float tolerance = 1e-5f * scale;
  return std::abs(a.x - b.x()) <= tolerance && std::abs(a.y - b.y()) <= tolerance &&
         std::abs(a.z - b.z()) <= tolerance;
}

bool Near(Quaternion a, const btQuaternion& b) {
  const float sign = a.x * b.x() + a.y * b.y() + a.z * b.z() + a.w * b.w() < 0 ? -1.0f : 1.0f;
  constexpr float tolerance = 1e-5f;
  return std::abs(a.x - sign * b.x()) <= tolerance && std::abs(a.y - sign * b.y()) <= tolerance &&
         std::abs(a.z - sign * b.z()) <= tolerance && std::abs(a.w - sign * b.w()) <= tolerance;
}

}  // namespace

// Code that sets a body's transform teleports the body (or moves a kinematic one). Only bodies
// whose transforms told of a change are looked at, and those on the every-step list; beyond
// them, only colliders with their own object (static ones and triggers).
bool PhysicsWorldState::SyncIn(const uint32_t* matrix) {
  bool kinematicMoving = false;
  bodiesSynced = 0;
  for (const TransformWatch::Change& change : transformChanges.changed) {
    if (!change.transform) continue;  // its body left
    const uint8_t bits = change.transform->TakeChange();
    BodyRecord& b = *static_cast<BodyRecord*>(change.tag);
    if (!b.bt) continue;  // joins with the pose it has then
    if (b.everyStep)
      b.changes |= bits;
    else
      SyncBody(b, bits, matrix, kinematicMoving);
  }
  transformChanges.changed.clear();
  for (BodyRecord* b : everyStep) {
    const uint8_t bits = b->changes;
    b->changes = 0;
    SyncBody(*b, bits, matrix, kinematicMoving);
  }
  int group = 0, mask = 0;
  for (ColliderRecord* rp : ownObjects) {
    ColliderRecord& c = *rp;
    int layer = static_cast<const SceneObject*>(c.sceneObject)->layer();
    if (layer != c.layer) {
      c.layer = layer;
      ++changes;
      FilterOf(c, matrix, group, mask);
      RefreshFilter(*c.object, group, mask);
    }
    SyncObject(c);
  }
  return kinematicMoving;
}

void PhysicsWorldState::SyncBody(BodyRecord& b, uint8_t told, const uint32_t* matrix,
                                 bool& kinematicMoving) {
  ++bodiesSynced;
  const auto& object = *static_cast<const SceneObject*>(b.sceneObject);
  const Transform& t = object.transform();
  const int layer = object.layer();
  int group = 0, mask = 0;
  if (layer != b.layer) {
    b.layer = layer;
    ++changes;
    FilterOf(b, matrix, group, mask);
    RefreshFilter(*b.bt, group, mask);
  }
  if (b.solidsElsewhere > 0)
    for (ColliderRecord* c : b.solids) {
      int own = static_cast<const SceneObject*>(c->sceneObject)->layer();
      if (own != c->layer) {
        c->layer = own;
        ++changes;
      }
    }
  if (told & TransformWatch::ABOVE) b.parent = t.parent();  // it may have been reparented
  bool posed = t.localPosition() == b.writtenPos && t.localRotation() == b.writtenRot;
  // Moved through what is above it (a parent moved, or it was reparented): its world pose is
  // compared with the one the simulation has.
  if (posed && (told & TransformWatch::ABOVE)) {
    const btTransform& now = b.bt->getWorldTransform();
    posed = Near(t.position(), now.getOrigin()) && Near(t.rotation(), now.getRotation());
  }
  if (b.kinematic) {
    btRigidBody& bt = *b.bt;
    if (b.movePending) {
      // Moving there during the step gives the body the velocity that pushes others.
      bt.setWorldTransform(ToBt(b.movePos, b.moveRot));
      Wake(bt);
      kinematicMoving = true;
    } else if (!posed) {
      btTransform pose = ToBt(t.position(), t.rotation());
      bt.setWorldTransform(pose);
      bt.setInterpolationWorldTransform(pose);
      Wake(bt);
      kinematicMoving = true;
      b.writtenPos = t.localPosition();
      b.writtenRot = t.localRotation();
    } else if (bt.getActivationState() != ISLAND_SLEEPING) {
      // Still this step: at rest it pushes nothing and wakes nothing, like a static object.
      bt.setLinearVelocity(btVector3(0, 0, 0));
      bt.setAngularVelocity(btVector3(0, 0, 0));
      bt.setInterpolationWorldTransform(bt.getWorldTransform());
      bt.forceActivationState(ISLAND_SLEEPING);
    }
  } else if (b.movePending || !posed) {
    btTransform pose =
        b.movePending ? ToBt(b.movePos, b.moveRot) : ToBt(t.position(), t.rotation());
    b.bt->setWorldTransform(pose);
    b.bt->setInterpolationWorldTransform(pose);
    Wake(*b.bt);
    if (!b.movePending) {
      b.writtenPos = t.localPosition();
      b.writtenRot = t.localRotation();
    }
  }
}

bool PhysicsWorldState::SyncObject(ColliderRecord& c) {
  Transform& t = c.collider->transform();
  Vector3 p = c.collider->WorldCenter();
  Quaternion r = t.rotation();
  if (p == c.pos && r == c.rot) return false;
  c.pos = p;
  c.rot = r;
  c.movedStep = step;
  btCollisionObject& o = *c.object;
  if (c.trigger) {
    o.setWorldTransform(ToBt(p, r));
    world.updateSingleAabb(&o);
    return true;
  }
  // A moved solid wakes what it leaves and what it meets.
  btVector3 oldMin, oldMax, newMin, newMax;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), oldMin, oldMax);
  o.setWorldTransform(ToBt(p, r));
  world.updateSingleAabb(&o);
  o.getCollisionShape()->getAabb(o.getWorldTransform(), newMin, newMax);
  oldMin.setMin(newMin);
  oldMax.setMax(newMax);
  WakeBodiesIn(oldMin, oldMax);
  return true;
}

namespace {

// The local pose under `parent` of a world pose. Bodies of one level share their parent, whose
// inverse is worked out once for all of them while it stays put.
struct ParentCache {
  const Transform* parent = nullptr;
  Matrix4x4 world;
  Matrix4x4 inverse;
  Quaternion inverseRotation;
  void Local(const Transform& p, Vector3 pos, Quaternion rot, Vector3& localPos,
             Quaternion& localRot) {
    const Matrix4x4& m = p.localToWorld();
    if (&p != parent || !(m == world)) {
      parent = &p;
      world = m;
      inverse = m.Inverse();
      inverseRotation = Quaternion::Inverse(p.rotation());
    }
    localPos = inverse.MultiplyPoint3x4(pos);
    localRot = inverseRotation * rot;
  }
};

// Writes a body's world pose into its transform (as a local pose under its parent).
void WritePose(BodyRecord& b, Vector3 pos, Quaternion rot, ParentCache& cache,
               const TransformWatch& writer) {
  Transform& t = *b.transform;
  if (const Transform* parent = b.parent) {
    cache.Local(*parent, pos, rot, b.writtenPos, b.writtenRot);
    t.SetLocalPositionAndRotation(b.writtenPos, b.writtenRot, writer);
  } else {
    t.SetLocalPositionAndRotation(pos, rot, writer);
  }
  // What the transform holds now, so that the next step sees no teleport.
  b.writtenPos = t.localPosition();
  b.writtenRot = t.localRotation();
}

// Bullet's body, the record, the transform and its object lie apart in memory, and apart from
// the next body's: each is asked for some bodies ahead (the Bullet body first, then what it
// points to once it is in), so that the waits for memory overlap instead of coming one after
// another. (Bullet's step leaves few of a big pile's bodies in the cache.)
struct FetchAhead {
  static constexpr int AHEAD = 8;
  static constexpr size_t BODY_BYTES = sizeof(btRigidBody) < 512 ? sizeof(btRigidBody) : 512;
  const btAlignedObjectArray<btRigidBody*>& bodies;
  const int n;
  explicit FetchAhead(const btAlignedObjectArray<btRigidBody*>& bodies)
      : bodies(bodies), n(bodies.size()) {
    for (int j = 0; j < 2 * AHEAD; ++j) Body(j);
    for (int j = 0; j < AHEAD; ++j) Record(j);
    for (int j = 0; j < AHEAD / 2; ++j) Objects(j);
  }
  // Called before body i is worked on.
  void Before(int i) const {
    Body(i + 2 * AHEAD);
    Record(i + AHEAD);
    Objects(i + AHEAD / 2);
  }
  void Body(int j) const {
    if (j >= n) return;
    const char* p = reinterpret_cast<const char*>(bodies[j]);
    for (size_t off = 0; off < BODY_BYTES; off += 64) __builtin_prefetch(p + off);
  }
  void Record(int j) const {
    if (j < n) __builtin_prefetch(bodies[j]->getUserPointer());
  }
  // The transform's pose and flags, and the object's list of children (a transform whose world
  // pose was read since the last write tells its children): the record knows the parent.
  void Objects(int j) const {
    if (j >= n) return;
    const auto* rec = static_cast<const BodyRecord*>(bodies[j]->getUserPointer());
    Transform::PrefetchPose(*rec->transform);
    __builtin_prefetch(&static_cast<const SceneObject*>(rec->sceneObject)->children());
  }
};

}  // namespace

// Writes back the bodies the step moved (the awake dynamic ones, found in Bullet's own array of
// moving bodies) and the moves that landed; sleeping bodies are not touched. The spin limit
// applies to the awake dynamic bodies, the only ones that can spin.
void PhysicsWorldState::SyncOut() {
  ParentCache cache;
  size_t awake = 0;
  const auto& moving = world.getNonStaticRigidBodies();
  const FetchAhead fetch(moving);
  for (int i = 0, n = moving.size(); i < n; ++i) {
    fetch.Before(i);
    btRigidBody& bt = *moving[i];
    if (!bt.isActive() || bt.isKinematicObject()) continue;
    ++awake;
    BodyRecord& b = *static_cast<BodyRecord*>(bt.getUserPointer());
    const float limit = b.spinLimit;
    btVector3 w = bt.getAngularVelocity();
    btScalar speed2 = w.length2();
    if (speed2 > limit * limit) bt.setAngularVelocity(w * (limit / std::sqrt(speed2)));
    if (b.movePending) continue;  // the move below wins
    const btTransform& pose = bt.getWorldTransform();
    WritePose(b, FromBt(pose.getOrigin()), FromBt(pose.getRotation()), cache, transformChanges);
    ++writtenBack;
  }
  awakeAfterStep = awake;
  for (BodyRecord* rec : moved) {
    if (!rec || !rec->movePending) continue;
    rec->movePending = false;
    WritePose(*rec, rec->movePos, rec->moveRot, cache, transformChanges);
    ++writtenBack;
    UpdateEveryStep(*rec);
  }
  moved.clear();
}

}  // namespace engine
