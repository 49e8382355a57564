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

}  // namespace

// The awake dynamic bodies after a step, from Bullet's own array of moving bodies: their poses,
// and their spin for the limit. Only Bullet's bodies are read here, each asked for some bodies
// ahead, so that the waits for memory overlap.
void PhysicsWorldState::GatherAwake() {
  const auto& moving = world.getNonStaticRigidBodies();
  const int n = moving.size();
  constexpr int AHEAD = 12;
  constexpr size_t BODY_BYTES = sizeof(btRigidBody) < 512 ? sizeof(btRigidBody) : 512;
  auto fetch = [&](int j) {
    if (j >= n) return;
    const char* p = reinterpret_cast<const char*>(moving[j]);
    for (size_t off = 0; off < BODY_BYTES; off += 64) __builtin_prefetch(p + off);
  };
  for (int j = 0; j < AHEAD; ++j) fetch(j);
  scratchAwake.clear();
  for (int i = 0; i < n; ++i) {
    fetch(i + AHEAD);
    btRigidBody& bt = *moving[i];
    if (!bt.isActive() || bt.isKinematicObject()) continue;
    const btTransform& pose = bt.getWorldTransform();
    scratchAwake.push_back({&bt, static_cast<BodyRecord*>(bt.getUserPointer()),
                            FromBt(pose.getOrigin()), FromBt(pose.getRotation()),
                            bt.getAngularVelocity().length2()});
  }
}

// Writes back the bodies the step moved and the moves that landed; sleeping bodies are not
// touched. The spin limit applies to the awake dynamic bodies, the only ones that can spin.
//
// A big pile's bodies, records and transforms are mostly out of the cache after Bullet's step,
// and each lies apart from the next body's. So the bodies are read first (GatherAwake), and
// then the records and transforms, whose addresses are known ahead without waiting for a body.
void PhysicsWorldState::SyncOut() {
  GatherAwake();
  const std::vector<AwakeBody>& awake = scratchAwake;
  awakeAfterStep = awake.size();
  constexpr size_t RECORD_AHEAD = 16, TRANSFORM_AHEAD = 8;
  const size_t n = awake.size();
  for (size_t j = 0; j < std::min(RECORD_AHEAD, n); ++j) __builtin_prefetch(awake[j].rec);
  for (size_t j = 0; j < std::min(TRANSFORM_AHEAD, n); ++j)
    Transform::PrefetchPose(*awake[j].rec->transform);
  ParentCache cache;
  for (size_t i = 0; i < n; ++i) {
    if (i + RECORD_AHEAD < n) __builtin_prefetch(awake[i + RECORD_AHEAD].rec);
    if (i + TRANSFORM_AHEAD < n)
      Transform::PrefetchPose(*awake[i + TRANSFORM_AHEAD].rec->transform);
    const AwakeBody& a = awake[i];
    BodyRecord& b = *a.rec;
    const float limit = b.spinLimit;
    if (a.spin2 > limit * limit)
      a.bt->setAngularVelocity(a.bt->getAngularVelocity() * (limit / std::sqrt(a.spin2)));
    if (b.movePending) continue;  // the move below wins
    WritePose(b, a.pos, a.rot, cache, transformChanges);
    ++writtenBack;
  }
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
