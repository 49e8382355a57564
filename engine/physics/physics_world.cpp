// The physics world's set-up, settings and statistics.

#include "engine/physics/physics_world.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/physics_world_state.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigid_body.h"

namespace engine {

// ---- set-up -----------------------------------------------------------------------------------

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING)
      continue;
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
  s_->LeavePending();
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
      physics->ApplySettings(
          *world.content().LoadAsset<PhysicsSettings>(PhysicsSettings::CONTENT_PATH));
    } catch (const ContentError& e) {
      Log::Error(std::string("Physics settings not applied, every layer collides: ") + e.what());
    }
  }
  return *physics;
}

Vector3 PhysicsWorld::gravity() const {
  return FromBt(s_->world.getGravity());
}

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
    Log::Error("SetLayersCollide: layers must be 0..31, got " + std::to_string(a) + " and " +
               std::to_string(b));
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

size_t PhysicsWorld::bodyCount() const {
  return s_->bodies.size();
}
size_t PhysicsWorld::colliderCount() const {
  return s_->colliders.size();
}
size_t PhysicsWorld::triggerPairCount() const {
  return s_->pairs.size();
}

void PhysicsWorld::JoinPending() {
  s_->LeavePending();
  RehomePending();
  s_->JoinPending(matrix_);
}

size_t PhysicsWorld::broadphasePairCount() const {
  return static_cast<size_t>(s_->pairCache.getNumOverlappingPairs());
}

uint64_t PhysicsWorld::bodySearchCount() const {
  return s_->componentsSearched;
}

uint64_t PhysicsWorld::bodyBuildCount() const {
  return s_->bodiesBuilt;
}
size_t PhysicsWorld::writtenBackCount() const {
  return s_->writtenBack;
}
size_t PhysicsWorld::syncedBodyCount() const {
  return s_->bodiesSynced;
}
double PhysicsWorld::bulletSeconds() const {
  return s_->bulletSeconds;
}

}  // namespace engine
