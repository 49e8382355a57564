#include "engine/physics/bare_bullet.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "engine/physics/detail/physics_internal.h"
#include "engine/physics/detail/physics_world_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {

// A copy of a shape that shares nothing with the original (the original may be rebuilt or
// freed while the copy lives).
std::unique_ptr<btCollisionShape> CopyShape(const btCollisionShape& shape,
                                            std::vector<std::unique_ptr<btCollisionShape>>& parts) {
  std::unique_ptr<btCollisionShape> copy;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      copy = std::make_unique<btBoxShape>(box.getHalfExtentsWithMargin());
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      copy = std::make_unique<btSphereShape>(static_cast<const btSphereShape&>(shape).getRadius());
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const int axis = capsule.getUpAxis();
      const btScalar r = capsule.getRadius(), h = 2 * capsule.getHalfHeight();
      if (axis == 0)
        copy = std::make_unique<btCapsuleShapeX>(r, h);
      else if (axis == 2)
        copy = std::make_unique<btCapsuleShapeZ>(r, h);
      else
        copy = std::make_unique<btCapsuleShape>(r, h);
      break;
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto& compound = static_cast<const btCompoundShape&>(shape);
      auto out = std::make_unique<btCompoundShape>(true, compound.getNumChildShapes());
      for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        parts.push_back(CopyShape(*compound.getChildShape(i), parts));
        out->addChildShape(compound.getChildTransform(i), parts.back().get());
      }
      copy = std::move(out);
      break;
    }
    default:
      copy = std::make_unique<btSphereShape>(0.01f);
      break;
  }
  copy->setMargin(shape.getMargin());
  return copy;
}

}  // namespace

struct BareBulletCopy::State {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  // The engine's pair test, so the copy holds the same pairs.
  struct Pairs : btHashedOverlappingPairCache {
    Pairs() { setOverlapFilterCallback(NoStaticPairs()); }
  } pairs;
  btDbvtBroadphase broadphase{&pairs};
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // A copy of one body or static solid of the original, known by the original record's serial
  // (unique for the world's life, unlike an address).
  struct Copy {
    uint32_t serial = 0;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the copy's shape and its parts
    std::unique_ptr<btCollisionObject> object;
    float spinLimit = 0;  // a body's, as the engine's body has it
  };
  std::vector<Copy> statics;
  std::vector<Copy> bodies;

  // The engine's spin limit, which changes how a pile tumbles and settles: without it the copy
  // would not move as the original does. A callback after each step, as cheap as Bullet allows.
  static void LimitSpin(btDynamicsWorld* world, btScalar) {
    auto& self = *static_cast<State*>(world->getWorldUserInfo());
    for (size_t i = 0; i < self.bodies.size(); ++i) {
      auto& b = static_cast<btRigidBody&>(*self.bodies[i].object);
      if (!b.isActive() || b.isStaticOrKinematicObject()) continue;
      const float limit = self.bodies[i].spinLimit;
      btVector3 w = b.getAngularVelocity();
      btScalar speed2 = w.length2();
      if (speed2 > limit * limit) b.setAngularVelocity(w * (limit / std::sqrt(speed2)));
    }
  }

  State() { world.setInternalTickCallback(&LimitSpin, this, false); }
  ~State() {
    for (auto& b : bodies) world.removeRigidBody(static_cast<btRigidBody*>(b.object.get()));
    for (auto& o : statics) world.removeCollisionObject(o.object.get());
  }

  void Take(PhysicsWorldState& from);
  void KeepPresent(std::vector<Copy>& copies, const std::unordered_set<uint32_t>& present,
                   std::unordered_set<uint32_t>& kept);
  void CopyStatic(const ColliderRecord& c);
  void CopyBody(const BodyRecord& b);
};

namespace {

void FilterOf(const btCollisionObject& o, int& g, int& m) {
  const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  g = proxy ? proxy->m_collisionFilterGroup : 0;
  m = proxy ? proxy->m_collisionFilterMask : 0;
}

}  // namespace

void BareBulletCopy::State::CopyStatic(const ColliderRecord& c) {
  Copy copy;
  copy.serial = c.serial;
  auto shape = CopyShape(*c.object->getCollisionShape(), copy.shapes);
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(shape.get());
  copy.shapes.push_back(std::move(shape));
  o->setWorldTransform(c.object->getWorldTransform());
  o->setCollisionFlags(c.object->getCollisionFlags());
  o->setFriction(c.object->getFriction());
  int g = 0, m = 0;
  FilterOf(*c.object, g, m);
  world.addCollisionObject(o.get(), g, m);
  o->forceActivationState(c.object->getActivationState());
  copy.object = std::move(o);
  statics.push_back(std::move(copy));
}

void BareBulletCopy::State::CopyBody(const BodyRecord& b) {
  const btRigidBody& src = *b.bt;
  Copy copy;
  copy.serial = b.serial;
  auto shape = CopyShape(*src.getCollisionShape(), copy.shapes);
  const btScalar inverseMass = src.getInvMass();
  const btScalar mass = inverseMass > 0 ? 1 / inverseMass : 0;
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), src.getLocalInertia());
  copy.shapes.push_back(std::move(shape));
  info.m_startWorldTransform = src.getWorldTransform();
  info.m_friction = src.getFriction();
  info.m_restitution = src.getRestitution();
  info.m_linearDamping = src.getLinearDamping();
  info.m_angularDamping = src.getAngularDamping();
  info.m_linearSleepingThreshold = src.getLinearSleepingThreshold();
  info.m_angularSleepingThreshold = src.getAngularSleepingThreshold();
  auto body = std::make_unique<btRigidBody>(info);
  body->setCollisionFlags(src.getCollisionFlags());
  body->setAngularFactor(src.getAngularFactor());
  body->setLinearFactor(src.getLinearFactor());
  int g = 0, m = 0;
  FilterOf(src, g, m);
  world.addRigidBody(body.get(), g, m);
  body->setFlags(src.getFlags());
  body->setGravity(src.getGravity());
  body->setLinearVelocity(src.getLinearVelocity());
  body->setAngularVelocity(src.getAngularVelocity());
  body->forceActivationState(src.getActivationState());
  body->setDeactivationTime(src.getDeactivationTime());
  copy.object = std::move(body);
  copy.spinLimit = b.body->maxAngularSpeed();
  bodies.push_back(std::move(copy));
}

// Takes the copies whose original is gone out of the world and the list; the others stay, in
// their order, and their serials go into `kept`. (std::remove_if moves a copy only onto a place
// already vacated, never onto itself, which would empty its shapes.)
void BareBulletCopy::State::KeepPresent(std::vector<Copy>& copies,
                                        const std::unordered_set<uint32_t>& present,
                                        std::unordered_set<uint32_t>& kept) {
  auto gone = std::remove_if(copies.begin(), copies.end(), [&](const Copy& c) {
    if (present.count(c.serial)) {
      kept.insert(c.serial);
      return false;
    }
    world.removeCollisionObject(c.object.get());  // the dynamics world takes a body out as a body
    return true;
  });
  copies.erase(gone, copies.end());
}

// Copies that the original no longer has leave (in the order they came), and what it has that
// the copy lacks comes in: static solids first, then bodies, in the original's order.
void BareBulletCopy::State::Take(PhysicsWorldState& from) {
  std::unordered_set<uint32_t> present;
  for (auto& c : from.colliders)
    if (c->object && !c->trigger) present.insert(c->serial);
  for (auto& b : from.bodies)
    if (b->bt) present.insert(b->serial);
  std::unordered_set<uint32_t> copied;
  KeepPresent(statics, present, copied);
  KeepPresent(bodies, present, copied);
  // Static solids only: triggers take no part in Bullet's step (the engine tests them itself).
  for (auto& c : from.colliders)
    if (c->object && !c->trigger && !copied.count(c->serial)) CopyStatic(*c);
  for (auto& b : from.bodies)
    if (b->bt && !copied.count(b->serial)) CopyBody(*b);
}

BareBulletCopy::BareBulletCopy(PhysicsWorld& original) : s_(std::make_unique<State>()) {
  original.JoinPending();
  PhysicsWorldState& from = *original.s_;
  s_->world.setGravity(from.world.getGravity());
  s_->world.setForceUpdateAllAabbs(false);
  s_->Take(from);
}

void BareBulletCopy::Follow(PhysicsWorld& original) {
  original.JoinPending();
  s_->Take(*original.s_);
}

BareBulletCopy::~BareBulletCopy() = default;

void BareBulletCopy::Step(float step) {
  s_->world.stepSimulation(step, 0);
}

size_t BareBulletCopy::bodyCount() const {
  return s_->bodies.size();
}

size_t BareBulletCopy::awakeBodyCount() const {
  size_t n = 0;
  for (auto& b : s_->bodies)
    if (!b.object->isStaticOrKinematicObject() && b.object->isActive()) ++n;
  return n;
}

}  // namespace engine
