#pragma once
// Internal to engine/physics: the Bullet world and the records behind the public PhysicsWorld.

#include <memory>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"

namespace engine {

// A trigger callback to deliver. Enter and Stay are checked against the live pair when their
// turn comes (a callback before them may have ended it); an Exit goes only to the sides that
// heard the pair's Enter (`told`: bit 0 the trigger's side, bit 1 the other's).
struct TriggerEvent {
  enum Kind { Enter, Stay, Exit } kind;
  Ref<Collider> trigger;
  Ref<Collider> other;
  uint32_t triggerSerial = 0, otherSerial = 0;
  uint8_t told = 3;
};

// Bullet's world, minus the per-step work on sleeping bodies: a sleeping body has no velocity
// (it was zeroed when it fell asleep) and stays where it is, so damping it and predicting its
// next pose each step would only cost time for every body of a settled pile.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  bool AnyBodyAwake() const;  // dynamic bodies; kinematic ones are awake only while moved

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;
};

struct PhysicsWorldState {
  // The records go last, after the Bullet world that refers to their objects.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  PhysicsWorldState() { world.setInternalTickCallback(&LimitSpin, this, false); }
  // After every step: dynamic bodies spinning faster than their limit are slowed to it.
  static void LimitSpin(btDynamicsWorld* world, btScalar step);

  std::vector<std::unique_ptr<ColliderRecord>> colliders;
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  uint32_t nextSerial = 1;
  uint64_t step = 0;
  // Counts what can change a trigger's contacts without anything moving: colliders and bodies
  // joining, leaving or being rebuilt, layers, the layer matrix, movers coming and going.
  uint64_t changes = 1;

  struct Pair {
    uint32_t triggerSerial, otherSerial;
    Ref<Collider> trigger, other;
    ColliderRecord* otherRecord;  // pairs end (TakePairsOf) before a record goes
    uint8_t told = 0;             // sides that heard the Enter: bit 0 trigger, bit 1 other
    bool operator<(const Pair& o) const {
      return triggerSerial != o.triggerSerial ? triggerSerial < o.triggerSerial : otherSerial < o.otherSerial;
    }
  };
  std::vector<Pair> pairs;  // trigger contacts as of the last step, sorted
  Pair* FindPair(uint32_t triggerSerial, uint32_t otherSerial);
  // Working lists of a step, kept so that steps allocate nothing once they have grown.
  std::vector<Pair> scratchPairs;
  std::vector<ColliderRecord*> scratchFound;
  std::vector<TriggerEvent> scratchEnters, scratchStays, stepEvents;

  void BuildBody(BodyRecord& rec, const uint32_t* matrix, const void* unused);
  // A solid collider joining or leaving a body whose shape is already a compound: the child is
  // added or removed in place (the last child takes a removed one's place) instead of the body
  // being rebuilt, so an object with thousands of colliders comes and goes in linear time.
  // `AttachSolid` expects `c` appended to rec.solids; `DetachSolid` takes it out of the list.
  void AttachSolid(BodyRecord& rec, ColliderRecord& c, const uint32_t* matrix);
  void DetachSolid(BodyRecord& rec, ColliderRecord& c, const uint32_t* matrix);
  // Mass and inertia from the current shape, its bounds in the broadphase, and what touches it woken.
  void ShapeChanged(BodyRecord& rec);
  // Wakes the sleeping bodies whose bounds touch the box: what rested on or against something
  // that moved, joined or left must notice it.
  void WakeBodiesIn(const btVector3& min, const btVector3& max);
  void WakeBodiesAround(btCollisionObject& o);
  std::unique_ptr<btCollisionShape> MakeShape(const ShapeDescription& d);
  void RefreshFilter(btCollisionObject& o, int group, int mask);
  static void FilterOf(const BodyRecord& b, const uint32_t* matrix, int& group, int& mask);
  static void FilterOf(const ColliderRecord& c, const uint32_t* matrix, int& group, int& mask);
  void RefreshAllFilters(const uint32_t* matrix);
  bool SyncIn(const uint32_t* matrix);  // whether a kinematic body moves in this step
  bool SyncObject(ColliderRecord& c);  // whether it moved
  bool TriggerMayHaveChanged(ColliderRecord& t, std::span<const Pair> previous);
  void SyncOut();
  ColliderRecord* Resolve(const btCollisionObject* o, int childIndex);
  void GatherTriggers(const uint32_t* matrix, std::vector<TriggerEvent>& events);
  void TakePairsOf(uint32_t serial, std::vector<TriggerEvent>& exits);
  void Deliver(const std::vector<TriggerEvent>& events, const Collider* leaving);
};

}  // namespace engine
