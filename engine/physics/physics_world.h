#pragma once
// The physics world: one per engine::World, stepped by the frame loop at the physics step
// (0.02 s) after that step's PhysicsUpdate calls. Components install it themselves on first use
// (PhysicsWorld::Of). Gravity and the layer collision matrix come from the authored
// PhysicsSettings (physics_settings.h).
//
// One physics step, in this order:
//   1. colliders and bodies that joined, left or changed since the last step are (re)built;
//   2. kinematic bodies and static colliders take their transforms' poses (MovePosition moves
//      win over the transform); dynamic bodies whose transform code has set are teleported;
//   3. the simulation advances one step (not when every body sleeps: nothing would move);
//   4. dynamic bodies write their poses into their transforms, kinematic moves land;
//   5. trigger contacts are gathered (a trigger with nothing awake or moved in or around it
//      keeps the last step's), then delivered: OnTriggerExit for pairs that ended,
//      OnTriggerEnter for new pairs, OnTriggerStay for pairs that go on (every step, the step of
//      entering excluded), each pair once, in a stable order.
//
// Where each stage lives: joining and building (1) in physics_bodies.cpp and
// physics_colliders.cpp, the sync around the simulation (2, 4) in physics_sync.cpp, the step's
// order (3) in physics_step.cpp, triggers (5) in physics_triggers.cpp, queries in
// physics_queries.cpp; the records they share in detail/.
//
// Trigger callbacks go to every live behaviour on the trigger's object (with the other
// collider) and on the other collider's object (with the trigger), and on the objects of the
// bodies they belonged to when the contact began, when those differ (a body added above a
// collider or taken away changes who hears its next contacts, not the ones it is in). They run
// after the simulation, never inside Bullet, so they may do anything: activate, deactivate,
// destroy, move. Each call is checked against the contact as it is when its turn comes,
// behaviour by behaviour: an Enter or Stay whose contact an earlier call ended is dropped (so a
// behaviour that ends it ends it for those after it), and an Exit goes only to the sides that
// heard the Enter, on a side whose Enter is still going out only to the behaviours that heard
// it (a contact that ends before its Enter went out ends unheard). A pair needs a trigger and a
// solid collider on layers that collide, and at least one side that can move (a body or a
// character mover); two triggers never pair. When a collider leaves the world
// (disabled, object deactivated or destroyed, scene unloaded) its pairs end at once with
// OnTriggerExit to the behaviours that stay live, its body's object among them. A behaviour whose
// object is closing (destroyed or unloaded: Component::IsClosing, or in a scene being unloaded
// whose teardown has not reached it yet) or being switched off hears no trigger callback, even
// before its own OnDisable: objects that go together (a parent destroyed, deactivated or
// unloaded with two children that touch, two roots of one scene) hear nothing of their pairs
// ending, whichever of them leaves the world first. A switching off undone before it reached a
// behaviour (a hook before it activates the object again) leaves it live for the whole contact:
// it hears the Exits it was passed over for once active again, before any later trigger call.
//
// The order (Enter, then a Stay each step, then Exit) holds per pair of colliders, and a
// behaviour hears it whole when it is live for the whole contact. So a behaviour that becomes
// live mid-contact (added, or enabled again) hears the contact's Stay and Exit without its
// Enter, and one whose object or body has several colliders touching one collider (the parts of
// a body, a body's own collider and a child's) hears each of those pairs: Enter(other) once per
// pair, and an Exit(other) for a part that left while the Stay(other) of a part still inside
// goes on. To know whether something is inside, count its Enters against its Exits.
//
// Queries see the world as of the last step plus every collider that joined since; a layer
// mask selects the layers (bit n = layer n) and QueryTriggers whether triggers count.
//
// Sleeping: a dynamic body that has barely moved for two seconds falls asleep, and a kinematic
// body sleeps in every step it is not moved; a sleeper costs almost nothing per step, so a
// settled pile of thousands of bricks is cheap. A sleeper wakes when its transform is written,
// when it is given a force, torque or velocity, when an awake body or a moved collider touches
// it, and when a collider or body it touches joins, leaves or is rebuilt (what rested on it
// falls). Queries, range sensors and triggers see sleepers exactly like awake bodies.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Collider;
class RigidBody;
class PhysicsSettings;
struct PhysicsWorldState;

class PhysicsWorld final : public WorldSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The physics world of `world`, made (and its settings read from content) on first use.
  static PhysicsWorld& Of(World& world);
  static PhysicsWorld& Current() { return Of(World::Get()); }

  // ---- settings ----
  Vector3 gravity() const;
  void SetGravity(Vector3 gravity);
  bool LayersCollide(int a, int b) const;
  void SetLayersCollide(int a, int b, bool collide);  // symmetric
  void ApplySettings(const PhysicsSettings& settings);
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

  // ---- queries ----
  // The nearest collider along the ray within maxDistance (capped at 100 000 units).
  bool Raycast(Vector3 origin, Vector3 direction, PhysicsHit& hit, float maxDistance = 1e5f,
               uint32_t layerMask = ALL_LAYERS,
               QueryTriggers triggers = QueryTriggers::UseSettings);
  // Every collider overlapping the sphere / box, each once, in the order they joined the world.
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius,
                                       uint32_t layerMask = ALL_LAYERS,
                                       QueryTriggers triggers = QueryTriggers::UseSettings);
  std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                    Quaternion rotation = Quaternion::Identity(),
                                    uint32_t layerMask = ALL_LAYERS,
                                    QueryTriggers triggers = QueryTriggers::UseSettings);
  // The same into the caller's buffer: returns how many were written (at most its size).
  size_t OverlapBoxInto(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                        Quaternion rotation = Quaternion::Identity(),
                        uint32_t layerMask = ALL_LAYERS,
                        QueryTriggers triggers = QueryTriggers::UseSettings);
  // Whether anything overlaps the box.
  bool TestBox(Vector3 center, Vector3 halfExtents, Quaternion rotation = Quaternion::Identity(),
               uint32_t layerMask = ALL_LAYERS,
               QueryTriggers triggers = QueryTriggers::UseSettings);
  // Box sweeps from `center` along `direction` over maxDistance. A collider that overlaps the
  // box where it starts is hit at distance 0, with the normal against the direction and the
  // point where they overlap. SweepBox reports the nearest hit; SweepBoxAll every collider hit,
  // nearest first; SweepBoxInto the nearest ones that fit the buffer (returns the count).
  bool SweepBox(Vector3 center, Vector3 halfExtents, Vector3 direction, PhysicsHit& hit,
                Quaternion rotation = Quaternion::Identity(), float maxDistance = 1e5f,
                uint32_t layerMask = ALL_LAYERS,
                QueryTriggers triggers = QueryTriggers::UseSettings);
  std::vector<PhysicsHit> SweepBoxAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                      Quaternion rotation = Quaternion::Identity(),
                                      float maxDistance = 1e5f, uint32_t layerMask = ALL_LAYERS,
                                      QueryTriggers triggers = QueryTriggers::UseSettings);
  size_t SweepBoxInto(Vector3 center, Vector3 halfExtents, Vector3 direction,
                      std::span<PhysicsHit> results, Quaternion rotation = Quaternion::Identity(),
                      float maxDistance = 1e5f, uint32_t layerMask = ALL_LAYERS,
                      QueryTriggers triggers = QueryTriggers::UseSettings);
  // For movers: the first solid collider a capsule (y axis; height with caps) meets moving from
  // `from` to `to`, among layers that collide with `layer`; `ignore` is skipped. Surfaces the
  // capsule moves away from (or along) are not hits.
  bool SweepCapsule(Vector3 from, Vector3 to, float radius, float height, int layer,
                    const Collider* ignore, PhysicsHit& hit);
  // For movers: a ray against the solid colliders that collide with `layer`, `ignore` skipped.
  bool RaycastSolid(Vector3 origin, Vector3 direction, float maxDistance, int layer,
                    const Collider* ignore, PhysicsHit& hit);
  // Pushes a capsule at `center` out of the solid colliders it overlaps; returns the offset.
  Vector3 ResolveCapsuleOverlap(Vector3 center, float radius, float height, int layer,
                                const Collider* ignore);

  // ---- quiet regions ----
  // For work that may be skipped while nothing near it changes (an idle character mover): what
  // lies in a box, as of the last step. TakeQuietMark fills `mark` and says whether the box is
  // quiet now (nothing in it awake, no collider in it moved in the last step); StillQuiet says
  // whether it stayed so since the mark: nothing joined, left or changed anywhere, nothing that
  // was in the box woke or moved, nothing awake or moved is in it now. `ignore` never counts.
  struct QuietMark {
    uint64_t changes = 0, step = 0;
    std::vector<const void*> objects;  // what was in the box (internal records)
  };
  bool TakeQuietMark(Vector3 center, Vector3 halfExtents, const Collider* ignore, QuietMark& mark);
  bool StillQuiet(Vector3 center, Vector3 halfExtents, const Collider* ignore,
                  const QuietMark& mark);

  // ---- statistics ----
  size_t bodyCount() const;
  size_t colliderCount() const;
  size_t triggerPairCount() const;
  uint64_t stepCount() const { return steps_; }
  // Bullet bodies made so far: one per body joining the world (with all the colliders it has
  // by then) and one per rebuild (a changed setting, a collider leaving).
  uint64_t bodyBuildCount() const;
  // Pairs of objects whose bounds overlap in the broadphase now. Two static objects (colliders
  // without a body, triggers) never pair, so a pile of overlapping static colliders costs none.
  size_t broadphasePairCount() const;
  // Components looked at so far to find the bodies colliders belong to: each object's first
  // body is looked for once, so N colliders joining one object cost O(N) (for tests).
  uint64_t bodySearchCount() const;
  // The bodies the last step wrote back to their transforms: the awake ones and those moved.
  size_t writtenBackCount() const;
  // The bodies the last step's sync read the transforms of: those whose transforms were
  // changed (their pose, a parent's, their layer) and kinematic or still-moving ones. A settled
  // body no one touched is not among them.
  size_t syncedBodyCount() const;
  // Seconds spent inside Bullet's own step so far: the rest of a physics step is the engine's.
  double bulletSeconds() const;
  // What changed since the last step reaches Bullet's world now: bodies that left go, colliders
  // they left behind find their new body (or stand on their own), and bodies that joined enter
  // (steps and queries do this themselves).
  void JoinPending();

  void OnPhysicsStep(float step) override;

 private:
  friend class Collider;
  friend class RigidBody;
  void Add(Collider& c);
  void Remove(Collider& c);
  void Rebuild(Collider& c);
  void RehomePending();  // rebuilds the colliders whose body left
  void Add(RigidBody& b);
  void Remove(RigidBody& b);
  void BodyChanged(RigidBody& b);
  friend class CharacterMover;
  friend class BareBulletCopy;
  void MoversChanged();  // a mover makes its colliders count as moving ones for triggers
  static const void* ObjectOf(const Collider* c);  // the collider's own Bullet object, if any

  std::unique_ptr<PhysicsWorldState> s_;
  uint32_t matrix_[32];
  bool queriesHitTriggers_ = true;
  uint64_t steps_ = 0;
};

}  // namespace engine
