#pragma once
// Internal to engine/physics: the Bullet world and the records behind the public PhysicsWorld.

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"

namespace engine {

struct TriggerEvent {
  enum Kind { Enter, Stay, Exit } kind;
  Ref<Collider> trigger;
  Ref<Collider> other;
};

struct PhysicsWorldState {
  // The records go last, after the Bullet world that refers to their objects.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  PhysicsWorldState() { world.setInternalTickCallback(&LimitSpin, this, false); }
  // After every step: dynamic bodies spinning faster than their limit are slowed to it.
  static void LimitSpin(btDynamicsWorld* world, btScalar step);

  std::vector<std::unique_ptr<ColliderRecord>> colliders;
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  uint32_t nextSerial = 1;

  struct Pair {
    uint32_t triggerSerial, otherSerial;
    Ref<Collider> trigger, other;
    bool operator<(const Pair& o) const {
      return triggerSerial != o.triggerSerial ? triggerSerial < o.triggerSerial : otherSerial < o.otherSerial;
    }
  };
  std::vector<Pair> pairs;  // trigger contacts as of the last step, sorted

  void BuildBody(BodyRecord& rec, const uint32_t* matrix, const void* unused);
  std::unique_ptr<btCollisionShape> MakeShape(const ShapeDescription& d);
  void RefreshFilter(btCollisionObject& o, int group, int mask);
  static void FilterOf(const BodyRecord& b, const uint32_t* matrix, int& group, int& mask);
  static void FilterOf(const ColliderRecord& c, const uint32_t* matrix, int& group, int& mask);
  void RefreshAllFilters(const uint32_t* matrix);
  void SyncIn(const uint32_t* matrix);
  void SyncObject(ColliderRecord& c);
  void SyncOut();
  ColliderRecord* Resolve(const btCollisionObject* o, int childIndex);
  void GatherTriggers(const uint32_t* matrix, std::vector<TriggerEvent>& events);
  void TakePairsOf(uint32_t serial, std::vector<TriggerEvent>& exits);
  void Deliver(const std::vector<TriggerEvent>& events, const Collider* leaving);
};

}  // namespace engine
