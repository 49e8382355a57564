#include "engine/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world_state.h"
#include "engine/physics/rigid_body.h"

namespace engine {

// ---- set-up -----------------------------------------------------------------------------------

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

PhysicsWorld::PhysicsWorld() : s_(std::make_unique<PhysicsWorldState>()) {
  for (auto& row : matrix_) row = ALL_LAYERS;
  s_->world.setGravity(btVector3(0, -9.81f, 0));
  // A settled pile must cost next to nothing: only awake bodies get new bounds each step.
  // Everything that moves a sleeping or static object refreshes its bounds itself (SyncIn,
  // SyncObject, RefreshFilter) and wakes it or what it touches.
  s_->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
  // Components leave before the world goes (World tears scenes down first); whatever is left
  // belongs to objects that were never torn down, and is released here without callbacks.
  for (auto& c : s_->colliders) {
    if (c->object) s_->world.removeCollisionObject(c->object.get());
    c->collider->record_ = nullptr;
  }
  for (auto& b : s_->bodies) {
    if (b->bt) s_->world.removeRigidBody(b->bt.get());
    b->body->record_ = nullptr;
    b->body->transform().SetWatch(nullptr, nullptr);
  }
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (auto* existing = world.GetSystem<PhysicsWorld>()) return *existing;
  auto* physics = world.AddSystem(std::make_unique<PhysicsWorld>());
  if (world.content().Exists(PhysicsSettings::CONTENT_PATH)) {
    try {
      physics->ApplySettings(*world.content().LoadAsset<PhysicsSettings>(PhysicsSettings::CONTENT_PATH));
    } catch (const ContentError& e) {
      Log::Error(std::string("Physics settings not applied, every layer collides: ") + e.what());
    }
  }
  return *physics;
}

Vector3 PhysicsWorld::gravity() const { return FromBt(s_->world.getGravity()); }

void PhysicsWorld::SetGravity(Vector3 g) {
  s_->world.setGravity(ToBt(g));
  ++s_->changes;
  // Bodies copy the world's gravity when they join; those already in take the new one.
  for (auto& b : s_->bodies)
    if (b->bt && b->body->useGravity()) {
      b->bt->setGravity(ToBt(g));
      s_->Wake(*b->bt);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (matrix_[a] >> b) & 1u;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("SetLayersCollide: layers must be 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  if (collide) {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  } else {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
  ++s_->changes;
  s_->RefreshAllFilters(matrix_);
}

void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) {
  auto rows = settings.CollisionMatrix();
  for (int i = 0; i < 32; ++i) matrix_[i] = rows[static_cast<size_t>(i)];
  queriesHitTriggers_ = settings.queriesHitTriggers;
  SetGravity(settings.gravity);
  ++s_->changes;
  s_->RefreshAllFilters(matrix_);
}

size_t PhysicsWorld::bodyCount() const { return s_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return s_->colliders.size(); }
size_t PhysicsWorld::triggerPairCount() const { return s_->pairs.size(); }

// ---- bodies -------------------------------------------------------------------------------------

namespace {

// Bullet damping d shrinks the velocity by (1 - d)^dt per step; ours by (1 - drag × dt).
float DampingFor(float drag, float step) {
  float keep = 1.0f - drag * step;
  if (keep <= 0.0f) return 1.0f;
  if (drag <= 0.0f) return 0.0f;
  return 1.0f - std::pow(keep, 1.0f / step);
}

// Asked once per collider joining or moving: the type check is the reflected one, a pointer
// walk, where a dynamic_cast per component made objects with thousands of components slow.
RigidBody* NearestBody(const SceneObject& o) {
  const TypeInfo& bodyType = RigidBody::StaticType();
  for (const SceneObject* p = &o; p; p = p->parent())
    for (auto& c : p->components())
      if (c->Type().IsA(bodyType)) {
        auto* b = static_cast<RigidBody*>(c.get());
        if (b->IsInWorld()) return b;
        break;  // the object's first body decides, as a look-up by type would
      }
  return nullptr;
}

}  // namespace

void PhysicsWorldState::RefreshFilter(btCollisionObject& o, int group, int mask) {
  btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (!proxy) return;
  if (proxy->m_collisionFilterGroup == group && proxy->m_collisionFilterMask == mask) return;
  proxy->m_collisionFilterGroup = group;
  proxy->m_collisionFilterMask = mask;
  world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, world.getDispatcher());
  ++changes;
  // The broadphase looks for new pairs only around objects whose bounds were set: set them, so
  // a sleeping or static object finds what it touches under its new filter.
  world.updateSingleAabb(&o);
  if (o.getUserIndex() == TAG_BODY) Wake(o);
  else WakeBodiesAround(o);
}

namespace {

// Wakes the sleeping bodies (dynamic ones: a kinematic body moves only when told) whose bounds
// touch a box.
struct Waker : btBroadphaseAabbCallback {
  PhysicsWorldState& s;
  explicit Waker(PhysicsWorldState& s) : s(s) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == TAG_BODY && !o->isStaticOrKinematicObject() && !o->isActive()) s.Wake(*o);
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

void PhysicsWorldState::FilterOf(const BodyRecord& b, const uint32_t* matrix, int& group, int& mask) {
  if (!b.detect) {
    group = 0;
    mask = 0;
    return;
  }
  group = static_cast<int>(1u << b.layer);
  mask = static_cast<int>(matrix[b.layer]);
}

void PhysicsWorldState::FilterOf(const ColliderRecord& c, const uint32_t* matrix, int& group, int& mask) {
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
  b.transform().SetWatch(&s_->transformChanges, raw);
  ++s_->changes;
  s_->QueueJoin(*raw);
  // Colliders below that now belong to this body move over to it.
  for (Collider* c : b.sceneObject().GetComponentsInChildren<Collider>(false))
    if (c->record_ && NearestBody(c->sceneObject()) == &b && (!c->record_->body || c->record_->body != raw))
      Rebuild(*c);
}

void PhysicsWorld::Remove(RigidBody& b) {
  BodyRecord* rec = b.record_;
  if (!rec) return;
  // Keep the motion for a later return to the world.
  if (rec->bt) {
    b.velocity_ = FromBt(rec->bt->getLinearVelocity());
    b.angularVelocity_ = FromBt(rec->bt->getAngularVelocity());
    s_->world.removeRigidBody(rec->bt.get());
    s_->WakeBodiesAround(*rec->bt);  // what rested on it falls
  }
  if (rec->queued) s_->joining[rec->queueSlot] = nullptr;
  // A body that moved in this step and leaves during its trigger callbacks is not written back.
  std::replace(s_->moved.begin(), s_->moved.end(), rec, static_cast<BodyRecord*>(nullptr));
  ++s_->changes;
  std::vector<Collider*> members;
  for (auto* c : rec->solids) members.push_back(c->collider);
  for (auto* c : rec->triggers) members.push_back(c->collider);
  b.record_ = nullptr;
  b.transform().SetWatch(nullptr, nullptr);
  if (rec->everyStep) {
    rec->kinematic = rec->movePending = false;
    rec->solidsElsewhere = 0;
    s_->UpdateEveryStep(*rec);
  }
  size_t slot = rec->slot;
  std::swap(s_->bodies[slot], s_->bodies.back());
  s_->bodies[slot]->slot = slot;
  // Detach the members first: they re-home to an ancestor's body or become static.
  for (Collider* c : members)
    if (c->record_) c->record_->body = nullptr;
  auto dead = std::move(s_->bodies.back());
  s_->bodies.pop_back();
  for (Collider* c : members)
    if (c->record_) Rebuild(*c);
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

void PhysicsWorldState::BodyNeedsBuild(BodyRecord& rec, const uint32_t* matrix) {
  if (rec.bt) BuildBody(rec, matrix);
  else QueueJoin(rec);
}

// Bodies join in the order they were added; one built in the meantime (its record says so) is
// skipped. Building wakes what the body touches, which queues nothing.
void PhysicsWorldState::JoinPending(const uint32_t* matrix) {
  for (size_t i = 0; i < joining.size(); ++i)
    if (BodyRecord* rec = joining[i]; rec && rec->queued) BuildBody(*rec, matrix);
  joining.clear();
}

// (Re)makes the Bullet body from the record's colliders, keeping its motion.
void PhysicsWorldState::BuildBody(BodyRecord& rec, const uint32_t* matrix) {
  ++changes;
  rec.queued = false;
  RigidBody& b = *rec.body;
  Vector3 v = b.velocity_, w = b.angularVelocity_;
  btVector3 force = ToBt(b.pendingForce_), torque = ToBt(b.pendingTorque_);
  b.pendingForce_ = b.pendingTorque_ = Vector3::Zero();
  btTransform pose = ToBt(b.transform().position(), b.transform().rotation());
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
  rec.compound.reset();
  btCollisionShape* shape = nullptr;
  if (rec.solids.size() == 1 && rec.solids[0]->localPos.SqrMagnitude() < 1e-12f &&
      std::abs(rec.solids[0]->localRot.w) > 0.999999f) {
    shape = rec.solids[0]->shape.get();
    rec.solids[0]->childIndex = 0;
  } else if (!rec.solids.empty()) {
    rec.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rec.solids.size()));
    for (size_t i = 0; i < rec.solids.size(); ++i) {
      rec.solids[i]->childIndex = static_cast<int>(i);
      rec.compound->addChildShape(ToBt(rec.solids[i]->localPos, rec.solids[i]->localRot), rec.solids[i]->shape.get());
    }
    shape = rec.compound.get();
  } else {
    if (!rec.empty) rec.empty = std::make_unique<btSphereShape>(0.01f);
    shape = rec.empty.get();
  }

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
  if (rec.kinematic) bt.setCollisionFlags(bt.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (!rec.detect) bt.setCollisionFlags(bt.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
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

// ---- colliders ----------------------------------------------------------------------------------

void PhysicsWorld::Add(Collider& c) {
  auto rec = std::make_unique<ColliderRecord>();
  rec->collider = &c;
  rec->sceneObject = &c.sceneObject();
  rec->serial = s_->nextSerial++;
  rec->slot = s_->colliders.size();
  c.record_ = rec.get();
  c.world_ = this;
  s_->colliders.push_back(std::move(rec));
  Rebuild(c);
}

// Takes the collider out of its body or out of the world, then puts it back where it belongs
// now, with a fresh shape. Trigger pairs survive (the collider never left).
void PhysicsWorld::Rebuild(Collider& c) {
  ColliderRecord& rec = *c.record_;
  ++s_->changes;
  BodyRecord* oldBody = rec.body;
  if (oldBody && rec.trigger)
    oldBody->triggers.erase(std::remove(oldBody->triggers.begin(), oldBody->triggers.end(), &rec), oldBody->triggers.end());
  if (rec.object) {
    s_->world.removeCollisionObject(rec.object.get());
    if (!rec.trigger) s_->WakeBodiesAround(*rec.object);
    s_->UnlistOwnObject(rec);
    rec.object.reset();
  }
  if (oldBody && !rec.trigger) s_->DetachSolid(*oldBody, rec, matrix_);  // before the shape goes

  Transform& t = c.transform();
  rec.shape = s_->MakeShape(c.Shape(t.lossyScale()));
  rec.trigger = c.isTrigger();
  rec.layer = c.sceneObject().layer();
  rec.body = nullptr;
  RigidBody* body = NearestBody(c.sceneObject());
  Vector3 worldCenter = c.WorldCenter();
  Quaternion worldRot = t.rotation();
  if (body) {
    BodyRecord& b = *body->record_;
    rec.body = &b;
    Quaternion inv = Quaternion::Inverse(body->transform().rotation());
    rec.localPos = inv * (worldCenter - body->transform().position());
    rec.localRot = inv * worldRot;
  }
  if (rec.trigger || !body) {
    rec.object = std::make_unique<btCollisionObject>();
    rec.object->setCollisionShape(rec.shape.get());
    rec.object->setUserPointer(&rec);
    rec.object->setUserIndex(TAG_COLLIDER);
    rec.pos = worldCenter;
    rec.rot = worldRot;
    rec.object->setWorldTransform(ToBt(worldCenter, worldRot));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (rec.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rec.object->setCollisionFlags(flags);
    int group = 0, mask = 0;
    PhysicsWorldState::FilterOf(rec, matrix_, group, mask);
    s_->world.addCollisionObject(rec.object.get(), group, mask);
    // Static objects never need simulating: marked asleep, a resting body against them costs
    // nothing. Moving one wakes what it touches (SyncObject).
    rec.object->forceActivationState(ISLAND_SLEEPING);
    s_->ListOwnObject(rec);
    if (!rec.trigger) s_->WakeBodiesAround(*rec.object);
    if (body) rec.body->triggers.push_back(&rec);
  } else {
    rec.body->solids.push_back(&rec);
    if (rec.sceneObject != rec.body->sceneObject) {
      ++rec.body->solidsElsewhere;
      if (rec.body->bt) s_->UpdateEveryStep(*rec.body);
    }
    s_->AttachSolid(*rec.body, rec, matrix_);
  }
}

void PhysicsWorldState::ListOwnObject(ColliderRecord& c) {
  c.ownSlot = ownObjects.size();
  ownObjects.push_back(&c);
}

void PhysicsWorldState::UnlistOwnObject(ColliderRecord& c) {
  ColliderRecord* last = ownObjects.back();
  ownObjects[c.ownSlot] = last;
  last->ownSlot = c.ownSlot;
  ownObjects.pop_back();
}

void PhysicsWorldState::AttachSolid(BodyRecord& rec, ColliderRecord& c, const uint32_t* matrix) {
  if (!rec.bt || !rec.compound || rec.compound->getNumChildShapes() + 1 != static_cast<int>(rec.solids.size())) {
    // The body keeps the shape it has (which the new collider does not free) until it is built
    // with all its colliders, at the latest before the next step or query.
    (void)matrix;
    QueueJoin(rec);
    return;
  }
  ++changes;
  c.childIndex = rec.compound->getNumChildShapes();
  rec.compound->addChildShape(ToBt(c.localPos, c.localRot), c.shape.get());
  ShapeChanged(rec);
}

void PhysicsWorldState::DetachSolid(BodyRecord& rec, ColliderRecord& c, const uint32_t* matrix) {
  auto it = std::find(rec.solids.begin(), rec.solids.end(), &c);
  if (it == rec.solids.end()) return;
  if (c.sceneObject != rec.sceneObject) {
    --rec.solidsElsewhere;
    if (rec.bt) UpdateEveryStep(rec);
  }
  const int index = static_cast<int>(it - rec.solids.begin());
  // Stays a compound of two or more: the child goes in place, the last one moving into its slot.
  if (rec.bt && rec.compound && rec.solids.size() > 2 && c.childIndex == index &&
      rec.compound->getNumChildShapes() == static_cast<int>(rec.solids.size())) {
    ++changes;
    rec.compound->removeChildShapeByIndex(index);
    rec.solids[static_cast<size_t>(index)] = rec.solids.back();
    rec.solids[static_cast<size_t>(index)]->childIndex = index;
    rec.solids.pop_back();
    c.childIndex = -1;
    ShapeChanged(rec);
    return;
  }
  rec.solids.erase(it);
  // The body's shape may be the leaving collider's: rebuilt now, before that shape goes.
  BodyNeedsBuild(rec, matrix);
}

void PhysicsWorldState::ShapeChanged(BodyRecord& rec) {
  btRigidBody& bt = *rec.bt;
  RigidBody& b = *rec.body;
  float mass = rec.kinematic ? 0.0f : std::max(b.mass(), 1e-6f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) bt.getCollisionShape()->calculateLocalInertia(mass, inertia);
  bt.setMassProps(mass, inertia);
  bt.updateInertiaTensor();
  world.updateSingleAabb(&bt);
  if (!rec.kinematic) Wake(bt);
  WakeBodiesAround(bt);
}

void PhysicsWorld::Remove(Collider& c) {
  ColliderRecord* rec = c.record_;
  if (!rec) return;
  ++s_->changes;
  // Its trigger pairs end now; the exits go out once the collider is gone from the world.
  std::vector<TriggerEvent> exits;
  s_->TakePairsOf(*rec, exits);
  if (rec->body) {
    if (rec->trigger)
      rec->body->triggers.erase(std::remove(rec->body->triggers.begin(), rec->body->triggers.end(), rec),
                                rec->body->triggers.end());
    else
      s_->DetachSolid(*rec->body, *rec, matrix_);
  }
  if (rec->object) {
    s_->world.removeCollisionObject(rec->object.get());
    if (!rec->trigger) s_->WakeBodiesAround(*rec->object);
    s_->UnlistOwnObject(*rec);
  }
  c.record_ = nullptr;
  size_t slot = rec->slot;
  std::swap(s_->colliders[slot], s_->colliders.back());
  s_->colliders[slot]->slot = slot;
  s_->colliders.pop_back();
  s_->Deliver(exits, &c);
}

std::unique_ptr<btCollisionShape> PhysicsWorldState::MakeShape(const ShapeDescription& d) {
  switch (d.kind) {
    case ShapeDescription::Kind::Box: {
      btVector3 h(std::max(std::abs(d.halfExtents.x), 1e-4f), std::max(std::abs(d.halfExtents.y), 1e-4f),
                  std::max(std::abs(d.halfExtents.z), 1e-4f));
      auto box = std::make_unique<btBoxShape>(h);
      // The margin lies inside the box; keep it small next to thin boxes.
      float smallest = std::min(h.x(), std::min(h.y(), h.z()));
      box->setMargin(std::min(0.04f, smallest * 0.5f));
      return box;
    }
    case ShapeDescription::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(d.radius, 1e-4f));
    case ShapeDescription::Kind::Capsule: {
      float r = std::max(d.radius, 1e-4f);
      float cyl = std::max(d.height - 2.0f * r, 0.0f);
      if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

// ---- the step -----------------------------------------------------------------------------------

void PhysicsWorld::MoversChanged() { ++s_->changes; }

namespace {

// The objects in a box, and whether any of them is awake or moved after `since`.
struct QuietProbe : btBroadphaseAabbCallback {
  uint64_t since;
  const btCollisionObject* ignore;
  std::vector<const void*>* objects;  // filled when given
  bool moving = false;
  QuietProbe(uint64_t since, const btCollisionObject* ignore, std::vector<const void*>* objects)
      : since(since), ignore(ignore), objects(objects) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == ignore) return true;
    if (o->getUserIndex() == TAG_BODY) moving = moving || o->isActive();
    else if (o->getUserIndex() == TAG_COLLIDER)
      moving = moving || static_cast<const ColliderRecord*>(o->getUserPointer())->movedStep > since;
    else return true;
    if (objects) objects->push_back(o);
    return true;
  }
};

}  // namespace

const void* PhysicsWorld::ObjectOf(const Collider* c) {
  return c && c->record_ && c->record_->object ? c->record_->object.get() : nullptr;
}

bool PhysicsWorld::TakeQuietMark(Vector3 center, Vector3 halfExtents, const Collider* ignore, QuietMark& mark) {
  JoinPending();
  mark.changes = s_->changes;
  mark.step = steps_;
  mark.objects.clear();
  // Moved in the last step counts: what moved then may still be settling against the box.
  QuietProbe probe(steps_ == 0 ? 0 : steps_ - 1, static_cast<const btCollisionObject*>(ObjectOf(ignore)), &mark.objects);
  s_->broadphase.aabbTest(ToBt(center - halfExtents), ToBt(center + halfExtents), probe);
  return !probe.moving;
}

bool PhysicsWorld::StillQuiet(Vector3 center, Vector3 halfExtents, const Collider* ignore, const QuietMark& mark) {
  JoinPending();
  // Any collider or body that joined, left or was rebuilt changes the count: the recorded
  // objects are all still there.
  if (mark.changes != s_->changes) return false;
  for (const void* p : mark.objects) {
    auto* o = static_cast<const btCollisionObject*>(p);
    if (o->getUserIndex() == TAG_BODY ? o->isActive()
                                      : static_cast<const ColliderRecord*>(o->getUserPointer())->movedStep > mark.step)
      return false;
  }
  QuietProbe probe(mark.step, static_cast<const btCollisionObject*>(ObjectOf(ignore)), nullptr);
  s_->broadphase.aabbTest(ToBt(center - halfExtents), ToBt(center + halfExtents), probe);
  return !probe.moving;
}

void PhysicsWorld::OnPhysicsStep(float step) {
  ++steps_;
  s_->step = steps_;
  s_->JoinPending(matrix_);
  s_->writtenBack = 0;
  bool kinematicMoving = s_->SyncIn(matrix_);
  // Nothing awake after the last step, nothing woken since and nothing moved into anything (a
  // move or teleport wakes its body): the step would change nothing, and there is nothing to
  // write back.
  if (kinematicMoving || s_->woken || s_->awakeAfterStep > 0) {
    s_->woken = false;
    const auto start = std::chrono::steady_clock::now();
    s_->world.stepSimulation(step, 0);
    s_->bulletSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s_->SyncOut();
  }
  std::vector<TriggerEvent>& events = s_->stepEvents;
  events.clear();
  s_->GatherTriggers(matrix_, events);
  s_->Deliver(events, nullptr);
}

void PhysicsWorld::JoinPending() { s_->JoinPending(matrix_); }

uint64_t PhysicsWorld::bodyBuildCount() const { return s_->bodiesBuilt; }
size_t PhysicsWorld::writtenBackCount() const { return s_->writtenBack; }
size_t PhysicsWorld::syncedBodyCount() const { return s_->bodiesSynced; }
double PhysicsWorld::bulletSeconds() const { return s_->bulletSeconds; }

namespace {

// A world pose worked out from a parent's matrix differs from the one it was made from by
// rounding: nearer than this, the body is where the simulation left it.
bool Near(Vector3 a, const btVector3& b) {
  const float scale = 1.0f + std::max({std::abs(a.x), std::abs(a.y), std::abs(a.z)});
  const float tolerance = 1e-5f * scale;
  return std::abs(a.x - b.x()) <= tolerance && std::abs(a.y - b.y()) <= tolerance && std::abs(a.z - b.z()) <= tolerance;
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
    if (b.everyStep) b.changes |= bits;
    else SyncBody(b, bits, matrix, kinematicMoving);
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

void PhysicsWorldState::SyncBody(BodyRecord& b, uint8_t told, const uint32_t* matrix, bool& kinematicMoving) {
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
    btTransform pose = b.movePending ? ToBt(b.movePos, b.moveRot) : ToBt(t.position(), t.rotation());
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
  void Local(const Transform& p, Vector3 pos, Quaternion rot, Vector3& localPos, Quaternion& localRot) {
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

}  // namespace

// Writes back the bodies the step moved (the awake dynamic ones, found in Bullet's own array of
// moving bodies) and the moves that landed; sleeping bodies are not touched. The spin limit
// applies to the awake dynamic bodies, the only ones that can spin.
void PhysicsWorldState::SyncOut() {
  ParentCache cache;
  auto write = [&](BodyRecord& b, Vector3 pos, Quaternion rot) {
    Transform& t = *b.transform;
    if (const Transform* parent = t.parent()) {
      cache.Local(*parent, pos, rot, b.writtenPos, b.writtenRot);
      t.SetLocalPositionAndRotation(b.writtenPos, b.writtenRot, transformChanges);
    } else {
      t.SetLocalPositionAndRotation(pos, rot, transformChanges);
    }
    // What the transform holds now, so that the next step sees no teleport.
    b.writtenPos = t.localPosition();
    b.writtenRot = t.localRotation();
    ++writtenBack;
  };
  size_t awake = 0;
  const auto& moving = world.getNonStaticRigidBodies();
  const int n = moving.size();
  // Bullet's body, the record, the object and its transform lie apart in memory, and apart from
  // the next body's: each is asked for some bodies ahead (the Bullet body first, then what it
  // points to once it is in), so that the waits for memory overlap instead of coming one after
  // another. (Bullet's step leaves few of a big pile's bodies in the cache.)
  constexpr int AHEAD = 8;
  constexpr size_t BODY_BYTES = sizeof(btRigidBody) < 512 ? sizeof(btRigidBody) : 512;
  auto fetchBody = [&](int j) {
    if (j >= n) return;
    const char* p = reinterpret_cast<const char*>(moving[j]);
    for (size_t off = 0; off < BODY_BYTES; off += 64) __builtin_prefetch(p + off);
  };
  auto fetchRecord = [&](int j) {
    if (j < n) __builtin_prefetch(moving[j]->getUserPointer());
  };
  auto fetchObjects = [&](int j) {
    if (j >= n) return;
    const auto* rec = static_cast<const BodyRecord*>(moving[j]->getUserPointer());
    // The object's hierarchy links and the transform's pose and flags span a few cache lines.
    const char* object = static_cast<const char*>(rec->sceneObject);
    const char* transform = reinterpret_cast<const char*>(rec->transform);
    __builtin_prefetch(object);
    __builtin_prefetch(object + 64);
    __builtin_prefetch(transform);
    __builtin_prefetch(transform + 64);
    __builtin_prefetch(transform + 128);
  };
  for (int j = 0; j < 2 * AHEAD; ++j) fetchBody(j);
  for (int j = 0; j < AHEAD; ++j) fetchRecord(j);
  for (int j = 0; j < AHEAD / 2; ++j) fetchObjects(j);
  for (int i = 0; i < n; ++i) {
    fetchBody(i + 2 * AHEAD);
    fetchRecord(i + AHEAD);
    fetchObjects(i + AHEAD / 2);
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
    write(b, FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
  }
  awakeAfterStep = awake;
  for (BodyRecord* rec : moved) {
    if (!rec || !rec->movePending) continue;
    rec->movePending = false;
    write(*rec, rec->movePos, rec->moveRot);
    UpdateEveryStep(*rec);
  }
  moved.clear();
}

// ---- triggers -----------------------------------------------------------------------------------

ColliderRecord* PhysicsWorldState::Resolve(const btCollisionObject* o, int childIndex) {
  if (!o) return nullptr;
  if (o->getUserIndex() == TAG_COLLIDER) return static_cast<ColliderRecord*>(o->getUserPointer());
  if (o->getUserIndex() == TAG_BODY) {
    auto* b = static_cast<BodyRecord*>(o->getUserPointer());
    if (b->solids.empty()) return nullptr;
    if (b->compound) {
      if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return b->solids[0];
      return b->solids[static_cast<size_t>(childIndex)];
    }
    return b->solids[0];
  }
  return nullptr;
}

namespace {

bool CanMove(const ColliderRecord& c) {
  return c.body != nullptr || c.collider->sceneObject().GetComponent<CharacterMover>() != nullptr;
}

struct TriggerContacts : btCollisionWorld::ContactResultCallback {
  PhysicsWorldState& s;
  ColliderRecord& trigger;
  const uint32_t* matrix;
  std::vector<ColliderRecord*>& found;
  TriggerContacts(PhysicsWorldState& s, ColliderRecord& t, const uint32_t* m, std::vector<ColliderRecord*>& f)
      : s(s), trigger(t), matrix(m), found(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == trigger.object.get()) return false;
    if (o->getUserIndex() == TAG_COLLIDER) {
      auto* c = static_cast<const ColliderRecord*>(o->getUserPointer());
      return !c->trigger && (!c->body || c->body->detect);
    }
    if (o->getUserIndex() == TAG_BODY) return static_cast<const BodyRecord*>(o->getUserPointer())->detect;
    return false;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() >= 0) return 0;
    bool firstIsTrigger = w0->getCollisionObject() == trigger.object.get();
    ColliderRecord* other = firstIsTrigger ? s.Resolve(w1->getCollisionObject(), i1)
                                           : s.Resolve(w0->getCollisionObject(), i0);
    if (!other || other->trigger) return 0;
    if (other->body && other->body == trigger.body) return 0;  // parts of one body
    if (!((matrix[trigger.collider->layer()] >> other->collider->layer()) & 1u)) return 0;
    if (std::find(found.begin(), found.end(), other) != found.end()) return 0;
    if (!CanMove(trigger) && !CanMove(*other)) return 0;
    found.push_back(other);
    return 0;
  }
};

// Whether anything awake or moved touches a box.
struct AnythingMoving : btBroadphaseAabbCallback {
  uint64_t step;
  const btCollisionObject* self;
  bool found = false;
  AnythingMoving(uint64_t step, const btCollisionObject* self) : step(step), self(self) {}
  // (The broadphase walks on whatever this returns.)
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (found || o == self) return true;
    if (o->getUserIndex() == TAG_BODY) found = o->isActive();
    else if (o->getUserIndex() == TAG_COLLIDER) found = static_cast<const ColliderRecord*>(o->getUserPointer())->movedStep == step;
    return true;
  }
};

}  // namespace

// A trigger's contacts can only differ from the last step's when the trigger moved, something
// in or near it is awake or moved, one of its partners moved away, or the world changed in a way
// that needs no motion (see `changes`). A settled pile around a trigger costs one bounds query.
bool PhysicsWorldState::TriggerMayHaveChanged(ColliderRecord& t, std::span<const Pair> previous) {
  if (t.testedAt != changes || t.movedStep == step) return true;
  for (const Pair& p : previous) {
    const ColliderRecord& o = *p.otherRecord;
    if (o.body ? o.body->bt->isActive() : o.movedStep == step) return true;
  }
  btVector3 min, max;
  t.object->getCollisionShape()->getAabb(t.object->getWorldTransform(), min, max);
  AnythingMoving probe(step, t.object.get());
  broadphase.aabbTest(min, max, probe);
  return probe.found;
}

void PhysicsWorldState::GatherTriggers(const uint32_t* matrix, std::vector<TriggerEvent>& events) {
  std::vector<Pair>& now = scratchPairs;
  std::vector<ColliderRecord*>& found = scratchFound;
  now.clear();
  for (ColliderRecord* rp : ownObjects) {
    ColliderRecord& t = *rp;
    if (!t.trigger) continue;
    if (t.body) SyncObject(t);  // it rode along with its body during the step
    auto previous = std::equal_range(pairs.begin(), pairs.end(), Pair{t.serial, 0, {}, {}, nullptr, nullptr, 0},
                                     [](const Pair& a, const Pair& b) { return a.triggerSerial < b.triggerSerial; });
    std::span<const Pair> before(pairs.data() + (previous.first - pairs.begin()),
                                 static_cast<size_t>(previous.second - previous.first));
    if (!TriggerMayHaveChanged(t, before)) {
      now.insert(now.end(), previous.first, previous.second);
      continue;
    }
    t.testedAt = changes;
    found.clear();
    TriggerContacts cb(*this, t, matrix, found);
    world.contactTest(t.object.get(), cb);
    for (ColliderRecord* o : found) now.push_back({t.serial, o->serial, t.collider, o->collider, &t, o, 0});
  }
  std::sort(now.begin(), now.end());
  // Merge the sorted lists: ended pairs exit, new ones enter, the rest stay.
  size_t i = 0, j = 0;
  std::vector<TriggerEvent>& enters = scratchEnters;
  std::vector<TriggerEvent>& stays = scratchStays;
  enters.clear();
  stays.clear();
  while (i < pairs.size() || j < now.size()) {
    if (j == now.size() || (i < pairs.size() && pairs[i] < now[j])) {
      const Pair& p = pairs[i];
      if (p.told) events.push_back({TriggerEvent::Exit, p.trigger, p.other, p.triggerSerial, p.otherSerial, p.told});
      ++i;
    } else if (i == pairs.size() || now[j] < pairs[i]) {
      const Pair& p = now[j];
      enters.push_back({TriggerEvent::Enter, p.trigger, p.other, p.triggerSerial, p.otherSerial, 0});
      ++j;
    } else {
      now[j].told = pairs[i].told;  // the same contact going on
      const Pair& p = now[j];
      stays.push_back({TriggerEvent::Stay, p.trigger, p.other, p.triggerSerial, p.otherSerial, 0});
      ++i;
      ++j;
    }
  }
  events.insert(events.end(), enters.begin(), enters.end());
  events.insert(events.end(), stays.begin(), stays.end());
  for (const Pair& p : pairs) {
    --p.triggerRecord->pairCount;
    --p.otherRecord->pairCount;
  }
  for (const Pair& p : now) {
    ++p.triggerRecord->pairCount;
    ++p.otherRecord->pairCount;
  }
  pairs.swap(now);
}

// Only a collider in a pair walks the pairs: a level's worth of colliders leaving costs nothing
// here when few of them touch a trigger.
void PhysicsWorldState::TakePairsOf(ColliderRecord& c, std::vector<TriggerEvent>& exits) {
  if (c.pairCount == 0) return;
  const uint32_t serial = c.serial;
  auto keep = pairs.begin();
  for (auto it = pairs.begin(); it != pairs.end(); ++it) {
    if (it->triggerSerial == serial || it->otherSerial == serial) {
      --it->triggerRecord->pairCount;
      --it->otherRecord->pairCount;
      // A pair whose Enter has not gone out yet (it ends during its own step's delivery) ends
      // unheard: no side gets an Exit for an Enter it never had.
      if (it->told) exits.push_back({TriggerEvent::Exit, it->trigger, it->other, it->triggerSerial, it->otherSerial, it->told});
    } else {
      *keep++ = *it;
    }
  }
  pairs.erase(keep, pairs.end());
}

namespace {

void CallTrigger(SceneObject& receiver, TriggerEvent::Kind kind, Collider& other) {
  // The components there were when the call began (a hook may add more, always at the end).
  const auto& components = receiver.components();
  for (size_t i = 0, n = components.size(); i < n && i < components.size(); ++i) {
    Component* c = components[i].get();
    if (!c->IsBehaviour() || !c->IsLive()) continue;
    auto* b = static_cast<Behaviour*>(c);
    const char* hook = kind == TriggerEvent::Enter ? "OnTriggerEnter"
                       : kind == TriggerEvent::Stay ? "OnTriggerStay"
                                                    : "OnTriggerExit";
    try {
      if (kind == TriggerEvent::Enter) b->OnTriggerEnter(other);
      else if (kind == TriggerEvent::Stay) b->OnTriggerStay(other);
      else b->OnTriggerExit(other);
    } catch (const std::exception& e) {
      Log::Error(std::string(hook) + " of " + b->Type().name() + " on \"" + receiver.name() +
                 "\" failed: " + e.what());
    }
  }
}

// The objects that hear about a collider's contacts: its own, and its body's when that differs.
void Receivers(Collider& c, SceneObject* out[2]) {
  out[0] = &c.sceneObject();
  out[1] = nullptr;
  if (RigidBody* body = c.attachedBody()) {  // in the world: its record knows the body
    if (&body->sceneObject() != out[0]) out[1] = &body->sceneObject();
    return;
  }
  for (SceneObject* p = &c.sceneObject(); p; p = p->parent())
    if (auto* body = p->GetComponent<RigidBody>(); body && body->IsInWorld()) {
      if (p != out[0]) out[1] = p;
      break;
    }
}

}  // namespace

PhysicsWorldState::Pair* PhysicsWorldState::FindPair(uint32_t triggerSerial, uint32_t otherSerial) {
  Pair key{triggerSerial, otherSerial, {}, {}, nullptr, nullptr, 0};
  auto it = std::lower_bound(pairs.begin(), pairs.end(), key);
  return it != pairs.end() && it->triggerSerial == triggerSerial && it->otherSerial == otherSerial ? &*it : nullptr;
}

// Each event is checked when its turn comes, since an earlier callback may have changed the
// contact: an Enter or Stay whose pair ended meanwhile is dropped (its Exit went out, or it ends
// unheard), and each side hears a pair's Exit only after its Enter.
void PhysicsWorldState::Deliver(const std::vector<TriggerEvent>& events, const Collider* leaving) {
  for (const TriggerEvent& e : events) {
    Collider* trigger = e.trigger.Get();
    Collider* other = e.other.Get();
    if (!trigger || !other) continue;
    // Contacts that began or went on are only news while both are still in the world.
    if (e.kind != TriggerEvent::Exit && (!trigger->IsInWorld() || !other->IsInWorld())) continue;
    if (e.kind != TriggerEvent::Exit && !FindPair(e.triggerSerial, e.otherSerial)) continue;
    for (int side = 0; side < 2; ++side) {
      Collider& self = side == 0 ? *trigger : *other;
      Collider& peer = side == 0 ? *other : *trigger;
      const uint8_t bit = static_cast<uint8_t>(1u << side);
      if (e.kind == TriggerEvent::Exit) {
        if (!(e.told & bit)) continue;
      } else {
        // Looked up again for each side: the first side's callback may have ended the pair.
        Pair* pair = FindPair(e.triggerSerial, e.otherSerial);
        if (!pair) break;
        if (e.kind == TriggerEvent::Enter) pair->told |= bit;
        else if (!(pair->told & bit)) continue;
      }
      // A collider whose object is going away tells only the other side.
      if (&self == leaving && (!self.sceneObject().activeInHierarchy() || self.sceneObject().IsMarkedForDestruction()))
        continue;
      SceneObject* receivers[2];
      Receivers(self, receivers);
      for (SceneObject* r : receivers)
        if (r) CallTrigger(*r, e.kind, peer);
    }
  }
}

}  // namespace engine
