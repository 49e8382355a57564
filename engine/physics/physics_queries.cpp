// Ray, overlap and sweep queries of the physics world.

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/detail/physics_internal.h"
#include "engine/physics/detail/physics_world_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {
namespace {

// Answers ray, overlap and sweep queries against the Bullet world. The public queries first call
// JoinPending, so bodies waiting for a rebuild take part with their new shape, then build a Filter
// and hand Bullet a callback. The filter works twice: on whole collision objects before the exact
// test, then on the single collider that Resolve finds from the hit object and child index. Box
// sweeps run an overlap test at the start pose and then a convex sweep, while the capsule pair
// serves movers through the layer matrix. The distance cap below applies to rays and box sweeps.
constexpr float MAX_QUERY_DISTANCE = 1e5f;

// What a query accepts: layers in the mask, triggers only when asked, nothing whose body has
// collision detection off, and never `ignore`.
struct Filter {
  // Bit n stands for layer n, so a mask of 0b1000 accepts layer 3 alone.
  uint32_t mask = ALL_LAYERS;
  bool triggers = true;
  const ColliderRecord* ignore = nullptr;
  // Solid colliders that collide with this layer (movers); -1: no such limit.
  int collidesWithLayer = -1;
  // Rows of layer bits, indexed by layer. Must be set whenever collidesWithLayer is 0 or more,
  // because Accept then reads it without a null check.
  const uint32_t* matrix = nullptr;

  // Coarse test on a whole Bullet object. An object tagged as a collider can be judged in full
  // here, but a body's object may hold several colliders with different layers, so just its detect
  // flag is checked and Accept decides later, once the child that was hit is known.
  bool ObjectMayMatch(const btCollisionObject* o) const {
    if (o->getUserIndex() == TAG_COLLIDER) {
      auto* c = static_cast<const ColliderRecord*>(o->getUserPointer());
      return Accept(c);
    }
    if (o->getUserIndex() == TAG_BODY)
      return static_cast<const BodyRecord*>(o->getUserPointer())->detect;
    return false;
  }
  // Final word on one collider. Null is refused, so callers can pass the result of Resolve
  // straight in. The layer serves as a shift count and must stay within 0 to 31.
  bool Accept(const ColliderRecord* c) const {
    if (!c || c == ignore) return false;
    if (c->trigger && !triggers) return false;
    if (c->body && !c->body->detect) return false;
    // The object's layer now: code may have moved it to another since the last step.
    int layer = c->collider->sceneObject().layer();
    if (!((mask >> layer) & 1u)) return false;
    // Looks up one bit in the mover's row: with collidesWithLayer 2 and a collider on layer 5, bit
    // 5 of matrix[2] must be set.
    if (collidesWithLayer >= 0 && !((matrix[collidesWithLayer] >> layer) & 1u)) return false;
    return true;
  }
};

// Replaces Bullet's own group and mask comparison in the callbacks' needsCollision, so a query is
// not bound by the groups the objects were added with.
bool NeedsCollision(const Filter& f, btBroadphaseProxy* proxy) {
  return f.ObjectMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// When a hit is inside a compound shape, Bullet passes the child's index in m_triangleIndex. A
// shape without parts gives no info, which becomes -1.
int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) {
  return info ? info->m_triangleIndex : -1;
}

// Keeps the nearest accepted hit of a ray. best stays null when nothing was accepted, and that is
// what callers test.
struct RayCallback : btCollisionWorld::RayResultCallback {
  PhysicsWorldState& s;
  Filter filter;
  ColliderRecord* best = nullptr;
  btVector3 normal{0, 0, 0};
  RayCallback(PhysicsWorldState& s, Filter f) : s(s), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return NeedsCollision(filter, proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    ColliderRecord* c = s.Resolve(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
    // Returning the unchanged fraction leaves the ray at its current length, so a refused collider
    // does not hide what lies behind it. With >=, the first of two equally near hits wins.
    if (!filter.Accept(c) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    // Normals can arrive in the object's local space. Turning them by the basis alone is right for
    // a direction, as the position must not be added.
    normal = normalInWorld
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    best = c;
    return m_closestHitFraction;
  }
};

// Every accepted collider that a shape placed in the world overlaps, with the deepest point.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  PhysicsWorldState& s;
  Filter filter;
  const btCollisionObject* query;
  struct Found {
    ColliderRecord* collider;
    btVector3 point;   // on the other collider
    btVector3 normal;  // out of the other collider, towards the query shape
    float depth;
  };
  std::vector<Found> found;
  OverlapCallback(PhysicsWorldState& s, Filter f, const btCollisionObject* q)
      : s(s), filter(f), query(q) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == query) return false;
    return NeedsCollision(filter, proxy);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet can also report points that are still a small gap apart. Those have a positive
    // distance and are dropped, while an exact touch at 0 counts as an overlap.
    if (cp.getDistance() > 0) return 0;
    // The query object can be on either side of the pair, so the collider, its child index, the
    // point and the sign of the normal all depend on which side it is.
    bool queryFirst = w0->getCollisionObject() == query;
    ColliderRecord* c = queryFirst ? s.Resolve(w1->getCollisionObject(), i1)
                                   : s.Resolve(w0->getCollisionObject(), i0);
    if (!filter.Accept(c)) return 0;
    // m_normalWorldOnB points from B towards A.
    btVector3 normal = queryFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    btVector3 point = queryFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
    float depth = -cp.getDistance();
    // One collider can give several contact points. It keeps a single entry, the deepest: after
    // depths 0.02 and 0.05, the entry holds the point and normal of the 0.05 one.
    for (auto& f : found)
      if (f.collider == c) {
        if (depth > f.depth) f = {c, point, normal, depth};
        return 0;
      }
    found.push_back({c, point, normal, depth});
    return 0;
  }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  PhysicsWorldState& s;
  Filter filter;
  btVector3 direction;
  // When set, drops hits on surfaces that the shape slides along or moves away from.
  bool skipReceding = false;
  // Colliders already reported by the caller, left out of the sweep's results. Borrowed, so the
  // list must outlive the sweep.
  const std::vector<ColliderRecord*>* skip = nullptr;
  struct Found {
    ColliderRecord* collider;
    float fraction;
    btVector3 point, normal;
  };
  std::vector<Found> found;
  SweepCallback(PhysicsWorldState& s, Filter f, btVector3 dir) : s(s), filter(f), direction(dir) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return NeedsCollision(filter, proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    ColliderRecord* c = s.Resolve(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
    if (!filter.Accept(c)) return 1;
    if (skip && std::find(skip->begin(), skip->end(), c) != skip->end()) return 1;
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A zero normal is left as it is, since normalizing it would divide by zero.
    if (n.length2() > 0) n.normalize();
    // Moving along (1,0,0), a wall with normal (-1,0,0) gives -1 and is kept. A floor with normal
    // (0,1,0) gives 0 and is skipped, so resting on it does not block sideways motion. A zero
    // normal is skipped too.
    if (skipReceding && n.dot(direction) > -1e-4f) return 1;
    // A collider made known by an earlier hit keeps its smallest fraction. Despite its name,
    // m_hitPointLocal holds a world position in sweep results, so it is stored without a
    // transform.
    for (auto& f : found)
      if (f.collider == c) {
        if (r.m_hitFraction < f.fraction) f = {c, r.m_hitFraction, r.m_hitPointLocal, n};
        return 1;
      }
    found.push_back({c, r.m_hitFraction, r.m_hitPointLocal, n});
    if (r.m_hitFraction < m_closestHitFraction) m_closestHitFraction = r.m_hitFraction;
    return 1;  // keep every hit: SweepBoxAll wants them all
  }
};

// An explicit Include wins over the world's setting. The setting matters just for UseSettings, and
// any other value leaves triggers out.
bool IncludeTriggers(QueryTriggers t, bool settingsDefault) {
  return t == QueryTriggers::Include || (t == QueryTriggers::UseSettings && settingsDefault);
}

// Tests the shape through a temporary object that is never added to the world, so nothing has to
// be taken out afterwards. Replaces the contents of out, ordered by serial so that results follow
// the order of joining rather than Bullet's traversal.
void Overlap(PhysicsWorldState& s, btCollisionShape& shape, Vector3 center, Quaternion rotation,
             Filter f, std::vector<OverlapCallback::Found>& out) {
  btCollisionObject query;
  query.setCollisionShape(&shape);
  query.setWorldTransform(ToBt(center, rotation));
  query.setUserIndex(TAG_QUERY);
  OverlapCallback cb(s, f, &query);
  s.world.contactTest(&query, cb);
  out = std::move(cb.found);
  std::sort(out.begin(), out.end(),
            [](auto& a, auto& b) { return a.collider->serial < b.collider->serial; });
}

// Initial overlaps at distance 0, then what the sweep meets, nearest first.
std::vector<PhysicsHit> Sweep(PhysicsWorldState& s, btConvexShape& shape, Vector3 center,
                              Quaternion rotation, Vector3 direction, float maxDistance, Filter f) {
  std::vector<PhysicsHit> hits;
  std::vector<OverlapCallback::Found> initial;
  Overlap(s, shape, center, rotation, f, initial);
  float length = direction.Magnitude();
  // A direction too short to normalize becomes zero. The sweep below is then left out and the
  // initial overlaps are the whole result.
  Vector3 dir = length > 1e-5f ? direction / length : Vector3::Zero();
  std::vector<ColliderRecord*> skip;
  for (auto& o : initial) {
    // An initial overlap reports the reverse of the sweep direction as its normal, not the contact
    // normal. With a zero direction that normal is zero as well.
    hits.push_back({o.collider->collider, FromBt(o.point), -dir, 0.0f});
    // Without this the sweep could report the same collider a second time.
    skip.push_back(o.collider);
  }
  // Negative distances become 0, which leaves just the initial overlaps, and an infinite one
  // becomes the cap, keeping the end position finite.
  float distance = std::min(std::max(maxDistance, 0.0f), MAX_QUERY_DISTANCE);
  if (dir != Vector3::Zero() && distance > 0) {
    SweepCallback cb(s, f, ToBt(dir));
    cb.skip = &skip;
    btQuaternion r = ToBt(rotation);
    // Both ends share one rotation, so the shape slides without turning.
    s.world.convexSweepTest(&shape, btTransform(r, ToBt(center)),
                            btTransform(r, ToBt(center + dir * distance)), cb);
    std::stable_sort(cb.found.begin(), cb.found.end(),
                     [](auto& a, auto& b) { return a.fraction < b.fraction; });
    for (auto& h : cb.found)
      hits.push_back(
          {h.collider->collider, FromBt(h.point), FromBt(h.normal), h.fraction * distance});
  }
  return hits;
}

}  // namespace

// The direction need not be of unit length, and hit.distance is in world units. On false, hit is
// left untouched.
bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, PhysicsHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggers triggers) {
  JoinPending();
  float length = direction.Magnitude();
  if (length <= 1e-5f || maxDistance <= 0) return false;
  Vector3 dir = direction / length;
  // Keeps the end point finite: an infinite distance times a zero component of dir would give NaN.
  float distance = std::min(maxDistance, MAX_QUERY_DISTANCE);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);
  RayCallback cb(*s_, Filter{layerMask, IncludeTriggers(triggers, queriesHitTriggers_)});
  s_->world.rayTest(from, to, cb);
  if (!cb.best) return false;
  hit.collider = cb.best->collider;
  hit.distance = cb.m_closestHitFraction * distance;
  hit.point = origin + dir * hit.distance;
  hit.normal = FromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
  return true;
}

// Ray for movers: triggers are left out, and the matrix row of layer decides what can be hit
// instead of a mask. A negative layer lifts that limit. On false, hit is left untouched.
bool PhysicsWorld::RaycastSolid(Vector3 origin, Vector3 direction, float maxDistance, int layer,
                                const Collider* ignore, PhysicsHit& hit) {
  JoinPending();
  float length = direction.Magnitude();
  if (length <= 1e-5f || maxDistance <= 0) return false;
  Vector3 dir = direction / length;
  float distance = std::min(maxDistance, MAX_QUERY_DISTANCE);
  RayCallback cb(*s_,
                 Filter{ALL_LAYERS, false, ignore ? ignore->record_ : nullptr, layer, matrix_});
  s_->world.rayTest(ToBt(origin), ToBt(origin + dir * distance), cb);
  if (!cb.best) return false;
  hit.collider = cb.best->collider;
  hit.distance = cb.m_closestHitFraction * distance;
  hit.point = origin + dir * hit.distance;
  hit.normal = FromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                                   QueryTriggers triggers) {
  JoinPending();
  // A zero or negative radius still tests a tiny sphere, much like a point.
  btSphereShape shape(std::max(radius, 1e-4f));
  std::vector<OverlapCallback::Found> found;
  Overlap(*s_, shape, center, Quaternion::Identity(),
          Filter{layerMask, IncludeTriggers(triggers, queriesHitTriggers_)}, found);
  std::vector<Collider*> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(f.collider->collider);
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents,
                                                Quaternion rotation, uint32_t layerMask,
                                                QueryTriggers triggers) {
  JoinPending();
  // MakeShape takes absolute half extents and raises them to a small minimum, so flat or negative
  // sizes still give a valid box.
  auto shape = s_->MakeShape({ShapeDescription::Kind::Box, halfExtents});
  std::vector<OverlapCallback::Found> found;
  Overlap(*s_, *shape, center, rotation,
          Filter{layerMask, IncludeTriggers(triggers, queriesHitTriggers_)}, found);
  std::vector<Collider*> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(f.collider->collider);
  return out;
}

// Writes no more than the span holds and returns the number written; entries past that keep their
// old values. If the span is too small, the colliders that joined earliest are the ones kept. A
// return equal to the span's size may mean that more were found.
size_t PhysicsWorld::OverlapBoxInto(Vector3 center, Vector3 halfExtents,
                                    std::span<Collider*> results, Quaternion rotation,
                                    uint32_t layerMask, QueryTriggers triggers) {
  JoinPending();
  auto all = OverlapBox(center, halfExtents, rotation, layerMask, triggers);
  size_t n = std::min(all.size(), results.size());
  std::copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), results.begin());
  return n;
}

bool PhysicsWorld::TestBox(Vector3 center, Vector3 halfExtents, Quaternion rotation,
                           uint32_t layerMask, QueryTriggers triggers) {
  JoinPending();
  // Collects the full overlap list before checking it, so this costs as much as OverlapBox.
  return !OverlapBox(center, halfExtents, rotation, layerMask, triggers).empty();
}

bool PhysicsWorld::SweepBox(Vector3 center, Vector3 halfExtents, Vector3 direction, PhysicsHit& hit,
                            Quaternion rotation, float maxDistance, uint32_t layerMask,
                            QueryTriggers triggers) {
  JoinPending();
  auto hits =
      SweepBoxAll(center, halfExtents, direction, rotation, maxDistance, layerMask, triggers);
  if (hits.empty()) return false;
  // Colliders overlapping at the start come first in the list, so starting inside one gives a hit
  // at distance 0. On no hit, the caller's hit is unchanged.
  hit = hits.front();
  return true;
}

std::vector<PhysicsHit> PhysicsWorld::SweepBoxAll(Vector3 center, Vector3 halfExtents,
                                                  Vector3 direction, Quaternion rotation,
                                                  float maxDistance, uint32_t layerMask,
                                                  QueryTriggers triggers) {
  JoinPending();
  auto shape = s_->MakeShape({ShapeDescription::Kind::Box, halfExtents});
  // The cast holds because MakeShape returns a btBoxShape for the Box kind, and that is a convex
  // shape.
  return Sweep(*s_, static_cast<btConvexShape&>(*shape), center, rotation, direction, maxDistance,
               Filter{layerMask, IncludeTriggers(triggers, queriesHitTriggers_)});
}

size_t PhysicsWorld::SweepBoxInto(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                  std::span<PhysicsHit> results, Quaternion rotation,
                                  float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  JoinPending();
  auto all =
      SweepBoxAll(center, halfExtents, direction, rotation, maxDistance, layerMask, triggers);
  // Initial overlaps and then the nearest hits lead the list, so a short span loses the farthest
  // ones.
  size_t n = std::min(all.size(), results.size());
  std::copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), results.begin());
  return n;
}

// Sweeps an upright capsule whose center goes from one point to the other, and gives the nearest
// solid hit that opposes the motion. Overlaps at the start are not collected separately as in the
// box sweeps. On false, hit is left untouched.
bool PhysicsWorld::SweepCapsule(Vector3 from, Vector3 to, float radius, float height, int layer,
                                const Collider* ignore, PhysicsHit& hit) {
  JoinPending();
  Vector3 motion = to - from;
  float length = motion.Magnitude();
  // Also guards the division by length below.
  if (length < 1e-7f) return false;
  // Bullet wants the length of the middle part without the caps: height 2 and radius 0.5 give 1. A
  // height under twice the radius gives 0, a plain sphere.
  btCapsuleShape shape(radius, std::max(height - 2 * radius, 0.0f));
  Filter f{ALL_LAYERS, false, ignore ? ignore->record_ : nullptr, layer, matrix_};
  SweepCallback cb(*s_, f, ToBt(motion / length));
  cb.skipReceding = true;
  btQuaternion identity = btQuaternion::getIdentity();
  s_->world.convexSweepTest(&shape, btTransform(identity, ToBt(from)),
                            btTransform(identity, ToBt(to)), cb);
  if (cb.found.empty()) return false;
  auto best = std::min_element(cb.found.begin(), cb.found.end(),
                               [](auto& a, auto& b) { return a.fraction < b.fraction; });
  hit = {best->collider->collider, FromBt(best->point), FromBt(best->normal),
         best->fraction * length};
  return true;
}

// Returns the offset that moves the capsule out of the solids it overlaps; applying it is up to
// the caller. Each pass tests again at the shifted center, because one push can lead into another
// collider. After four passes the offset is returned even if some overlap remains.
Vector3 PhysicsWorld::ResolveCapsuleOverlap(Vector3 center, float radius, float height, int layer,
                                            const Collider* ignore) {
  JoinPending();
  btCapsuleShape shape(radius, std::max(height - 2 * radius, 0.0f));
  Filter f{ALL_LAYERS, false, ignore ? ignore->record_ : nullptr, layer, matrix_};
  Vector3 total;
  for (int iteration = 0; iteration < 4; ++iteration) {
    std::vector<OverlapCallback::Found> found;
    Overlap(*s_, shape, center + total, Quaternion::Identity(), f, found);
    Vector3 push;
    // Pushes of all overlapped colliders are summed. Depths up to 1e-4 are tolerated, so a capsule
    // merely resting on a surface is not nudged.
    for (auto& o : found)
      if (o.depth > 1e-4f) push += FromBt(o.normal) * o.depth;
    // Stops when the sum is shorter than 1e-5. For a floor 0.05 deep, the first pass moves up by
    // 0.05 and the next normally ends here. Opposite pushes that cancel out end the loop as well.
    if (push.SqrMagnitude() < 1e-10f) break;
    total += push;
  }
  return total;
}

// The hit stores just the collider, so the body is looked up at the time of the call and the
// collider must still exist. Null when there is no collider.
RigidBody* PhysicsHit::body() const {
  return collider ? collider->attachedBody() : nullptr;
}
SceneObject* PhysicsHit::sceneObject() const {
  return collider ? &collider->sceneObject() : nullptr;
}

}  // namespace engine
