// Colliders joining, leaving and being rebuilt: on a body (a part of its shape) or with an
// object of their own (static solids and triggers), and their Bullet shapes.

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/detail/physics_world_state.h"
#include "engine/physics/rigid_body.h"

namespace engine {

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
  s_->UnqueueRehome(rec);
  BodyRecord* oldBody = rec.body;
  if (oldBody && rec.trigger)
    oldBody->triggers.erase(std::remove(oldBody->triggers.begin(), oldBody->triggers.end(), &rec),
                            oldBody->triggers.end());
  if (rec.object) {
    s_->world.removeCollisionObject(rec.object.get());
    if (!rec.trigger) s_->WakeBodiesAround(*rec.object);
    s_->UnlistOwnObject(rec);
    rec.object.reset();
  }
  if (oldBody && !rec.trigger) s_->DetachSolid(*oldBody, rec, matrix_);  // before the shape goes

  Transform& t = c.transform();
  rec.description = c.Shape(t.lossyScale());
  rec.shape = s_->MakeShape(rec.description);
  rec.trigger = c.isTrigger();
  rec.layer = c.sceneObject().layer();
  rec.body = nullptr;
  RigidBody* body = s_->NearestBody(c.sceneObject());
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
  if (!rec.bt || !rec.compound ||
      rec.compound->getNumChildShapes() + 1 != static_cast<int>(rec.solids.size()) ||
      (rec.compound->getDynamicAabbTree() && rec.solids.size() >= MANY_CHILDREN)) {
    // The body keeps the shape it has (which the new collider does not free) until it is built
    // with all its colliders, at the latest before the next step or query (a compound grown to
    // many children is made again once, without its tree).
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
  // Its child index finds it at once when the body's shape is built; else it is looked for.
  auto it = c.childIndex >= 0 && static_cast<size_t>(c.childIndex) < rec.solids.size() &&
                    rec.solids[static_cast<size_t>(c.childIndex)] == &c
                ? rec.solids.begin() + c.childIndex
                : std::find(rec.solids.begin(), rec.solids.end(), &c);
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
      rec->body->triggers.erase(
          std::remove(rec->body->triggers.begin(), rec->body->triggers.end(), rec),
          rec->body->triggers.end());
    else
      s_->DetachSolid(*rec->body, *rec, matrix_);
  }
  if (rec->object) {
    s_->world.removeCollisionObject(rec->object.get());
    if (!rec->trigger) s_->WakeBodiesAround(*rec->object);
    s_->UnlistOwnObject(*rec);
  }
  s_->UnqueueRehome(*rec);
  c.record_ = nullptr;
  size_t slot = rec->slot;
  std::swap(s_->colliders[slot], s_->colliders.back());
  s_->colliders[slot]->slot = slot;
  s_->colliders.pop_back();
  s_->Deliver(exits);
}

std::unique_ptr<btCollisionShape> PhysicsWorldState::MakeShape(const ShapeDescription& d) {
  switch (d.kind) {
    case ShapeDescription::Kind::Box: {
      btVector3 h(std::max(std::abs(d.halfExtents.x), 1e-4f),
                  std::max(std::abs(d.halfExtents.y), 1e-4f),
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

}  // namespace engine
