// Rigid bodies joining, leaving and being built in Bullet, their collision filters, and the
// waking of what rests on something that changed.

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/physics_world_state.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {

// Bullet damping d shrinks the velocity by (1 - d)^dt per step; ours by (1 - drag × dt).
float DampingFor(float drag, float step) {
  float keep = 1.0f - drag * step;
  if (keep <= 0.0f) return 1.0f;
  if (drag <= 0.0f) return 0.0f;
  return 1.0f - std::pow(keep, 1.0f / step);
}

}  // namespace

// Asked once per collider joining or moving: objects without a body in the world are passed over
// at once, and an object's first body is searched for once (by the reflected type check, a
// pointer walk), so an object with thousands of colliders does not look through its components
// for each of them.
RigidBody* PhysicsWorldState::NearestBody(const SceneObject& o) {
  const TypeInfo& bodyType = RigidBody::StaticType();
  for (const SceneObject* p = &o; p; p = p->parent()) {
    auto it = bodiesOn.find(p);
    if (it == bodiesOn.end()) continue;  // its first body, if any, is not in the world
    RigidBody* first = it->second.first.Get();
    if (!first) {
      for (auto& c : p->components()) {
        ++componentsSearched;
        if (c->Type().IsA(bodyType)) {
          first = static_cast<RigidBody*>(c.get());
          break;
        }
      }
      it->second.first = first;
    }
    if (first && first->IsInWorld()) return first;
    // the object's first body decides, as a look-up by type would
  }
  return nullptr;
}

namespace {

bool IsStatic(const btBroadphaseProxy* proxy) {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return o->isStaticObject() && !o->isKinematicObject();
}

struct StaticPairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
           (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0 &&
           !(IsStatic(a) && IsStatic(b));
  }
};

}  // namespace

btOverlapFilterCallback* NoStaticPairs() {
  static StaticPairFilter filter;
  return &filter;
}

void PhysicsWorldState::RefreshFilter(btCollisionObject& o, int group, int mask) {
  btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (!proxy) return;
  if (proxy->m_collisionFilterGroup == group && proxy->m_collisionFilterMask == mask) return;
  proxy->m_collisionFilterGroup = group;
  proxy->m_collisionFilterMask = mask;
  world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy,
                                                                        world.getDispatcher());
  ++changes;
  // The broadphase looks for new pairs only around objects whose bounds were set: set them, so
  // a sleeping or static object finds what it touches under its new filter.
  world.updateSingleAabb(&o);
  if (o.getUserIndex() == TAG_BODY)
    Wake(o);
  else
    WakeBodiesAround(o);
}

namespace {

// Wakes the sleeping bodies (dynamic ones: a kinematic body moves only when told) whose bounds
// touch a box.
struct Waker : btBroadphaseAabbCallback {
  PhysicsWorldState& s;
  explicit Waker(PhysicsWorldState& s) : s(s) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == TAG_BODY && !o->isStaticOrKinematicObject() && !o->isActive())
      s.Wake(*o);
    return true;
  }
};

// Bodies at rest sit a contact margin away from what holds them.
constexpr float WAKE_SLACK = 0.05f;

}  // namespace

void PhysicsWorldState::WakeBodiesIn(const btVector3& min, const btVector3& max) {
  Waker waker(*this);
  btVector3 slack(WAKE_SLACK, WAKE_SLACK, WAKE_SLACK);
  broadphase.aabbTest(min - slack, max + slack, waker);
}

void PhysicsWorldState::WakeBodiesAround(btCollisionObject& o) {
  btVector3 min, max;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
  WakeBodiesIn(min, max);
}

void PhysicsWorldState::FilterOf(const BodyRecord& b, const uint32_t* matrix, int& group,
                                 int& mask) {
  if (!b.detect) {
    group = 0;
    mask = 0;
    return;
  }
  group = static_cast<int>(1u << b.layer);
  mask = static_cast<int>(matrix[b.layer]);
}

void PhysicsWorldState::FilterOf(const ColliderRecord& c, const uint32_t* matrix, int& group,
                                 int& mask) {
  // Triggers make no contacts in the simulation; their overlaps are found by contact tests.
  if (c.trigger || (c.body && !c.body->detect)) {
    group = 0;
    mask = 0;
    return;
  }
  group = static_cast<int>(1u << c.layer);
  mask = static_cast<int>(matrix[c.layer]);
}

void PhysicsWorldState::RefreshAllFilters(const uint32_t* matrix) {
  int group = 0, mask = 0;
  for (auto& b : bodies)
    if (b->bt) {
      FilterOf(*b, matrix, group, mask);
      RefreshFilter(*b->bt, group, mask);
    }
  for (auto& c : colliders)
    if (c->object) {
      FilterOf(*c, matrix, group, mask);
      RefreshFilter(*c->object, group, mask);
    }
}

void PhysicsWorld::Add(RigidBody& b) {
  auto rec = std::make_unique<BodyRecord>();
  rec->body = &b;
  rec->sceneObject = &b.sceneObject();
  rec->transform = &b.transform();
  rec->serial = s_->nextSerial++;
  rec->slot = s_->bodies.size();
  b.record_ = rec.get();
  b.world_ = this;
  BodyRecord* raw = rec.get();
  s_->bodies.push_back(std::move(rec));
  ++s_->bodiesOn[&b.sceneObject()].inWorld;
  b.transform().SetWatch(&s_->transformChanges, raw);
  ++s_->changes;
  s_->QueueJoin(*raw);
  // Colliders below that now belong to this body move over to it.
  for (Collider* c : b.sceneObject().GetComponentsInChildren<Collider>(false))
    if (c->record_ && s_->NearestBody(c->sceneObject()) == &b &&
        (!c->record_->body || c->record_->body != raw))
      Rebuild(*c);
}

void PhysicsWorld::Remove(RigidBody& b) {
  BodyRecord* rec = b.record_;
  if (!rec) return;
  // Keep the motion for a later return to the world.
  if (rec->bt) {
    b.velocity_ = FromBt(rec->bt->getLinearVelocity());
    b.angularVelocity_ = FromBt(rec->bt->getAngularVelocity());
    // It leaves Bullet's world with the others leaving now, before the next step or query.
    rec->bt->setUserIndex(TAG_LEAVING);
    rec->bt->setUserPointer(nullptr);
    s_->WakeBodiesAround(*rec->bt);  // what rested on it falls
    s_->leaving.push_back({std::move(rec->bt), std::move(rec->compound), std::move(rec->single)});
  }
  s_->UnqueueJoin(*rec);
  // A body that moved in this step and leaves during its trigger callbacks is not written back.
  std::replace(s_->moved.begin(), s_->moved.end(), rec, static_cast<BodyRecord*>(nullptr));
  ++s_->changes;
  std::vector<Collider*> members;
  for (auto* c : rec->solids) members.push_back(c->collider);
  for (auto* c : rec->triggers) members.push_back(c->collider);
  b.record_ = nullptr;
  b.transform().SetWatch(nullptr, nullptr);
  auto on = s_->bodiesOn.find(&b.sceneObject());
  if (on != s_->bodiesOn.end() && --on->second.inWorld == 0) s_->bodiesOn.erase(on);
  if (rec->everyStep) {
    rec->kinematic = rec->movePending = false;
    rec->solidsElsewhere = 0;
    s_->UpdateEveryStep(*rec);
  }
  size_t slot = rec->slot;
  std::swap(s_->bodies[slot], s_->bodies.back());
  s_->bodies[slot]->slot = slot;
  // The members re-home to an ancestor's body or become static before the next step or query
  // (unless they leave first, as an object's do when it is torn down).
  for (Collider* c : members)
    if (c->record_) {
      c->record_->body = nullptr;
      s_->QueueRehome(*c->record_);
    }
  s_->bodies.pop_back();
}

void PhysicsWorldState::QueueRehome(ColliderRecord& c) {
  if (c.rehoming) return;
  c.rehoming = true;
  c.rehomeSlot = rehoming.size();
  rehoming.push_back(&c);
}

void PhysicsWorldState::UnqueueRehome(ColliderRecord& c) {
  if (!c.rehoming) return;
  c.rehoming = false;
  rehoming[c.rehomeSlot] = nullptr;
}

void PhysicsWorld::RehomePending() {
  // Rebuilding queues no more of them.
  for (ColliderRecord* c : s_->rehoming)
    if (c) Rebuild(*c->collider);
  s_->rehoming.clear();
}

void PhysicsWorld::BodyChanged(RigidBody& b) {
  if (!b.record_) return;
  s_->BodyNeedsBuild(*b.record_, matrix_);
}

void PhysicsWorldState::QueueJoin(BodyRecord& rec) {
  if (rec.queued) return;
  rec.queued = true;
  rec.queueSlot = joining.size();
  joining.push_back(&rec);
}

void PhysicsWorldState::UnqueueJoin(BodyRecord& rec) {
  if (!rec.queued) return;
  rec.queued = false;
  joining[rec.queueSlot] = nullptr;
}

void PhysicsWorldState::BodyNeedsBuild(BodyRecord& rec, const uint32_t* matrix) {
  if (rec.bt)
    BuildBody(rec, matrix);
  else
    QueueJoin(rec);
}

// Bodies join in the order they were added; one built or gone in the meantime left an empty
// slot. Building wakes what the body touches, which queues nothing.
void PhysicsWorldState::JoinPending(const uint32_t* matrix) {
  for (size_t i = 0; i < joining.size(); ++i)
    if (BodyRecord* rec = joining[i]) BuildBody(*rec, matrix);
  joining.clear();
}

void PhysicsWorldState::LeavePending() {
  if (leaving.empty()) return;
  pairCache.TakePairsOfLeaving(dispatcher);
  world.DropLeavingFromMoving();
  // Each leaves the collision world, which knows where it keeps it.
  pairCache.leavingHaveNoPairs = true;
  for (const Leaving& l : leaving) world.btCollisionWorld::removeCollisionObject(l.bt.get());
  pairCache.leavingHaveNoPairs = false;
  leaving.clear();
}

namespace {

bool IsLeaving(const btBroadphaseProxy* proxy) {
  return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex() ==
         TAG_LEAVING;
}

}  // namespace

void PairCache::TakePairsOfLeaving(btDispatcher& dispatcher) {
  struct OfLeaving : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
      return IsLeaving(pair.m_pProxy0) || IsLeaving(pair.m_pProxy1);
    }
  } ofLeaving;
  processAllOverlappingPairs(&ofLeaving, &dispatcher);
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  if (leavingHaveNoPairs && IsLeaving(proxy)) return;
  btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                      btDispatcher* dispatcher) {
  if (leavingHaveNoPairs && IsLeaving(proxy)) return;
  btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
}

// Bullet's own removal looks for each body in the array of moving bodies; here one pass takes out
// all of them, each as that removal would (the last body into its place).
void DynamicsWorld::DropLeavingFromMoving() {
  btAlignedObjectArray<btRigidBody*>& moving = m_nonStaticRigidBodies;
  for (int i = 0; i < moving.size();) {
    if (moving[i]->getUserIndex() == TAG_LEAVING) {
      moving.swap(i, moving.size() - 1);
      moving.pop_back();
    } else {
      ++i;
    }
  }
}

namespace {

// The body's shape from its solids: a copy of a lone centred one's shape, else a compound of
// them all (remade), else a small sphere for a body without colliders. Made just before the body.
btCollisionShape* AssembleShape(PhysicsWorldState& s, BodyRecord& rec) {
  rec.compound.reset();
  rec.single.reset();
  const std::vector<ColliderRecord*>& solids = rec.solids;
  if (solids.size() == 1 && solids[0]->localPos.SqrMagnitude() < 1e-12f &&
      std::abs(solids[0]->localRot.w) > 0.999999f) {
    solids[0]->childIndex = 0;
    rec.single = s.MakeShape(solids[0]->description);
    return rec.single.get();
  }
  if (!solids.empty()) {
    rec.compound = std::make_unique<btCompoundShape>(solids.size() < MANY_CHILDREN,
                                                     static_cast<int>(solids.size()));
    for (size_t i = 0; i < solids.size(); ++i) {
      solids[i]->childIndex = static_cast<int>(i);
      rec.compound->addChildShape(ToBt(solids[i]->localPos, solids[i]->localRot),
                                  solids[i]->shape.get());
    }
    return rec.compound.get();
  }
  rec.single = std::make_unique<btSphereShape>(0.01f);
  return rec.single.get();
}

}  // namespace

// (Re)makes the Bullet body from the record's colliders, keeping its motion.
void PhysicsWorldState::BuildBody(BodyRecord& rec, const uint32_t* matrix) {
  ++changes;
  UnqueueJoin(rec);  // built now with every collider it has: the queue forgets it
  RigidBody& b = *rec.body;
  Vector3 v = b.velocity_, w = b.angularVelocity_;
  btVector3 force = ToBt(b.pendingForce_), torque = ToBt(b.pendingTorque_);
  b.pendingForce_ = b.pendingTorque_ = Vector3::Zero();
  btTransform pose = ToBt(b.transform().position(), b.transform().rotation());
  rec.parent = b.transform().parent();
  if (rec.bt) {
    v = FromBt(rec.bt->getLinearVelocity());
    w = FromBt(rec.bt->getAngularVelocity());
    force += rec.bt->getTotalForce();
    torque += rec.bt->getTotalTorque();
    pose = rec.bt->getWorldTransform();
    world.removeRigidBody(rec.bt.get());
    WakeBodiesAround(*rec.bt);  // the old shape may have held others up
    rec.bt.reset();
  } else {
    rec.writtenPos = b.transform().localPosition();
    rec.writtenRot = b.transform().localRotation();
  }
  btCollisionShape* shape = AssembleShape(*this, rec);
  rec.kinematic = b.isKinematic();
  rec.detect = b.detectCollisions();
  rec.spinLimit = b.maxAngularSpeed();
  rec.layer = b.sceneObject().layer();
  float mass = rec.kinematic ? 0.0f : std::max(b.mass(), 1e-6f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = pose;
  info.m_friction = 0.6f;
  info.m_restitution = 0.0f;
  rec.bt = std::make_unique<btRigidBody>(info);
  ++bodiesBuilt;
  woken = true;
  btRigidBody& bt = *rec.bt;
  bt.setUserPointer(&rec);
  bt.setUserIndex(TAG_BODY);
  float step = World::Current() ? World::Current()->clock().physicsStep : 0.02f;
  bt.setDamping(DampingFor(b.drag(), step), DampingFor(b.angularDrag(), step));
  if (b.freezeRotation()) bt.setAngularFactor(0);
  if (rec.kinematic)
    bt.setCollisionFlags(bt.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (!rec.detect)
    bt.setCollisionFlags(bt.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  int group = 0, mask = 0;
  FilterOf(rec, matrix, group, mask);
  world.addRigidBody(&bt, group, mask);
  // addRigidBody gives the body the world's gravity; a body without gravity takes none.
  if (!b.useGravity()) {
    bt.setFlags(bt.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    bt.setGravity(btVector3(0, 0, 0));
  }
  if (!rec.kinematic) {
    bt.setLinearVelocity(ToBt(v));
    if (!b.freezeRotation()) bt.setAngularVelocity(ToBt(w));
    bt.applyCentralForce(force);
    bt.applyTorque(torque);
  } else {
    // A kinematic body sleeps until it is moved (SyncIn wakes it for the steps it moves in).
    bt.forceActivationState(ISLAND_SLEEPING);
  }
  WakeBodiesAround(bt);
  b.velocity_ = b.angularVelocity_ = Vector3::Zero();
  UpdateEveryStep(rec);
}

void PhysicsWorldState::UpdateEveryStep(BodyRecord& b) {
  const bool listed = b.kinematic || b.movePending || b.solidsElsewhere > 0;
  if (listed == b.everyStep) return;
  b.everyStep = listed;
  if (listed) {
    b.everyStepSlot = everyStep.size();
    everyStep.push_back(&b);
  } else {
    BodyRecord* last = everyStep.back();
    everyStep[b.everyStepSlot] = last;
    last->everyStepSlot = b.everyStepSlot;
    everyStep.pop_back();
  }
}

}  // namespace engine
