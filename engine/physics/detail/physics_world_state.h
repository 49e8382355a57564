#pragma once
// Internal to engine/physics: the Bullet world and the records behind the public PhysicsWorld.
// Only engine/physics and its own tests and benchmarks include it.

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/physics_internal.h"

namespace engine {

// A trigger callback to deliver. Enter and Stay are checked against the live pair when their
// turn comes (a callback before them may have ended it); an Exit goes only to the sides that
// heard the pair's Enter (`told`: bit 0 the trigger's side, bit 1 the other's), and to the
// objects that heard it (`holders`: the pair's, see PhysicsWorldState::Pair).
struct TriggerEvent {
  enum Kind { Enter, Stay, Exit } kind;
  Ref<Collider> trigger;
  Ref<Collider> other;
  uint32_t triggerSerial = 0, otherSerial = 0;
  uint8_t told = 3;
  Ref<SceneObject> holders[2];
};

// Bullet's world, minus the per-step work on sleeping bodies: a sleeping body has no velocity
// (it was zeroed when it fell asleep) and stays where it is, so damping it and predicting its
// next pose each step would only cost time for every body of a settled pile.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  // Takes the bodies tagged TAG_LEAVING out of the array of moving bodies in one pass; they then
  // leave the collision world one by one (PhysicsWorldState::LeavePending).
  void DropLeavingFromMoving();

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;
};

// A body's shape made of this many colliders or more is a compound without Bullet's tree of its
// children's bounds: the tree takes time linear in the children for each one added when they
// coincide (a stack of colliders at one place), and its order of the children, which decides the
// order of the contacts, stays as it always was for the common small bodies.
constexpr size_t MANY_CHILDREN = 64;

// The broadphase's pair test: the layers' group and mask as Bullet tests them, and never two
// static objects (colliders without a body, triggers). Bullet makes no contact between those,
// but a pile of overlapping static colliders would hold a pair for every two of them, which
// each one joining or leaving walks. Kinematic bodies, static as far as mass goes, still pair.
btOverlapFilterCallback* NoStaticPairs();

// Bullet's pair cache, where an object leaving costs a look through every contact pair of the
// world (twice): a level of thousands of bodies leaving one by one would take time quadratic
// in its bodies. The bodies that leave together instead lose their pairs in one look, and leave
// while `leavingHaveNoPairs` spares them the looks of their own.
class PairCache final : public btHashedOverlappingPairCache {
 public:
  PairCache() { setOverlapFilterCallback(NoStaticPairs()); }
  // Takes out every pair of an object tagged TAG_LEAVING.
  void TakePairsOfLeaving(btDispatcher& dispatcher);
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                             btDispatcher* dispatcher) override;
  bool leavingHaveNoPairs = false;
};

struct PhysicsWorldState {
  // The records go last, after the Bullet world that refers to their objects.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  PairCache pairCache;
  btDbvtBroadphase broadphase{&pairCache};
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<ColliderRecord>> colliders;
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  // The objects with a body in the world, and the first body of each (in component order,
  // found once: components are only ever appended, so a later one never comes before it).
  struct BodiesOn {
    uint32_t inWorld = 0;
    Ref<RigidBody> first;  // none until looked for, or once it is gone
  };
  std::unordered_map<const SceneObject*, BodiesOn> bodiesOn;
  // The body a collider on `o` belongs to: the first body on `o` or above it, if that body is in
  // the world (an object whose first body is not passes its colliders up). Cost: the depth of
  // `o`, and once per object the place of its first body among its components.
  RigidBody* NearestBody(const SceneObject& o);
  uint64_t componentsSearched = 0;  // components looked at by NearestBody
  // The bodies' transforms tell this list when they change (their pose, what is above them,
  // their object's layer): a step looks only at those, so a settled body no one touched costs
  // nothing. The simulation's own write-back is not told back.
  TransformWatch transformChanges;
  // The bodies a step looks at whether or not their transform changed: kinematic ones (one that
  // stood still in a step goes back to sleep), ones with a move waiting, and ones with solids on
  // other objects (whose layers are compared).
  std::vector<BodyRecord*> everyStep;
  void UpdateEveryStep(BodyRecord& b);  // lists or unlists the body as its state says
  void SyncBody(BodyRecord& b, uint8_t told, const uint32_t* matrix, bool& kinematicMoving);
  size_t bodiesSynced = 0;  // bodies the last step's sync looked at
  // The colliders with their own Bullet object (static solids and triggers): the only ones a
  // step looks at; solids on bodies move with them.
  std::vector<ColliderRecord*> ownObjects;
  void ListOwnObject(ColliderRecord& c);
  void UnlistOwnObject(ColliderRecord& c);
  // Bodies waiting to join Bullet's world or to be built again with their colliders. A body is
  // here exactly while its record says `queued`: one built meanwhile (a changed setting) or gone
  // leaves an empty slot, so the queue never holds a freed record.
  std::vector<BodyRecord*> joining;
  void QueueJoin(BodyRecord& rec);
  void UnqueueJoin(BodyRecord& rec);
  void JoinPending(const uint32_t* matrix);
  uint64_t bodiesBuilt = 0;  // Bullet bodies made: once per body joining, once per rebuild
  // Bullet bodies whose records left (with the shapes of theirs they use), waiting to leave
  // Bullet's world together before the next step or query. Tagged TAG_LEAVING meanwhile, they are
  // passed over by every query and callback.
  struct Leaving {
    std::unique_ptr<btRigidBody> bt;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> single;
  };
  std::vector<Leaving> leaving;
  void LeavePending();
  // The colliders of bodies that left, to be rebuilt where they belong then (empty slots are ones
  // that left or were rebuilt meanwhile): an object torn down with its body and colliders does
  // not stand its colliders up on their own just to take them down again.
  std::vector<ColliderRecord*> rehoming;
  void QueueRehome(ColliderRecord& c);
  void UnqueueRehome(ColliderRecord& c);
  // The bodies with a move to land after the step (MovePosition, MoveRotation). `woken` says a
  // body was woken since the last step: with nothing awake after it and nothing woken, the next
  // step has nothing to do.
  std::vector<BodyRecord*> moved;
  size_t awakeAfterStep = 0;
  size_t writtenBack = 0;  // bodies the last step wrote back to their transforms
  double bulletSeconds = 0;
  bool woken = true;
  void Wake(btCollisionObject& o) {
    o.activate(true);
    woken = true;
  }
  uint32_t nextSerial = 1;
  uint64_t step = 0;
  // Counts what can change a trigger's contacts without anything moving: colliders and bodies
  // joining, leaving or being rebuilt, layers, the layer matrix, movers coming and going.
  uint64_t changes = 1;

  struct Pair {
    uint32_t triggerSerial, otherSerial;
    Ref<Collider> trigger, other;
    ColliderRecord* triggerRecord;  // pairs end (TakePairsOf) before a record goes
    ColliderRecord* otherRecord;
    uint8_t told = 0;  // sides that heard the Enter: bit 0 trigger, bit 1 other
    // Each side's body's object when it is not the collider's own (else none), as the pair
    // began: it hears the whole pair, however the collider's body changes meanwhile (a body
    // added above it or taken away, its object moved under another).
    Ref<SceneObject> holders[2];
    bool operator<(const Pair& o) const {
      return triggerSerial != o.triggerSerial ? triggerSerial < o.triggerSerial
                                              : otherSerial < o.otherSerial;
    }
  };
  std::vector<Pair> pairs;  // trigger contacts as of the last step, sorted
  Pair* FindPair(uint32_t triggerSerial, uint32_t otherSerial);
  // The Enter going out to one side of a pair (side < 0: none), and the behaviours that heard it
  // so far: if a callback ends the pair meanwhile, that side's Exit goes to them alone.
  struct Entering {
    uint32_t triggerSerial = 0, otherSerial = 0;
    int side = -1;
    std::vector<Ref<Behaviour>> told;
  } entering;
  // Exits held back from behaviours that heard the pair's Enter and were still live on an object
  // being switched off: each goes out once its object is active again, if it stayed live all the
  // while (the deactivation was undone before its OnDisable), and ahead of anything else it hears
  // from triggers. One that went off meanwhile hears none of them.
  struct LateExit {
    Ref<Behaviour> behaviour;
    uint32_t timesLive;
    Ref<Collider> other;
  };
  std::vector<LateExit> lateExits;
  void DeliverLateExits();
  // Working lists of a step, kept so that steps allocate nothing once they have grown.
  std::vector<Pair> scratchPairs;
  std::vector<ColliderRecord*> scratchFound;
  std::vector<TriggerEvent> scratchEnters, scratchStays, stepEvents;
  // An awake dynamic body as the write-back found it after a step.
  struct AwakeBody {
    btRigidBody* bt;
    BodyRecord* rec;
    Vector3 pos;
    Quaternion rot;
    float spin2;  // its angular speed, squared
  };
  std::vector<AwakeBody> scratchAwake;

  void BuildBody(BodyRecord& rec, const uint32_t* matrix);
  // Builds the body now if it is in Bullet's world, else makes sure it joins with its colliders.
  void BodyNeedsBuild(BodyRecord& rec, const uint32_t* matrix);
  // A solid collider joining or leaving a body whose shape is already a compound: the child is
  // added or removed in place (the last child takes a removed one's place) instead of the body
  // being rebuilt, so an object with thousands of colliders comes and goes in linear time.
  // `AttachSolid` expects `c` appended to rec.solids; `DetachSolid` takes it out of the list.
  void AttachSolid(BodyRecord& rec, ColliderRecord& c, const uint32_t* matrix);
  void DetachSolid(BodyRecord& rec, ColliderRecord& c, const uint32_t* matrix);
  // Mass and inertia from the current shape, its bounds in the broadphase, and what touches it
  // woken.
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
  bool SyncObject(ColliderRecord& c);   // whether it moved
  bool TriggerMayHaveChanged(ColliderRecord& t, std::span<const Pair> previous);
  void GatherAwake();  // fills scratchAwake
  void SyncOut();
  ColliderRecord* Resolve(const btCollisionObject* o, int childIndex);
  void GatherTriggers(const uint32_t* matrix, std::vector<TriggerEvent>& events);
  void TakePairsOf(ColliderRecord& c, std::vector<TriggerEvent>& exits);
  void Deliver(const std::vector<TriggerEvent>& events);
  bool Tell(const TriggerEvent& e, int side, Collider& self, Collider& peer);  // Enter, Stay
  void TellExit(const TriggerEvent& e, int side, Collider& self, Collider& peer);
};

}  // namespace engine
