// One physics step, stage by stage (see physics_world.h), and the quiet regions movers ask about.

#include "engine/physics/physics_world.h"

#include <chrono>

#include "engine/physics/detail/physics_world_state.h"

namespace engine {

void PhysicsWorld::MoversChanged() {
  ++s_->changes;
}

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
    if (o->getUserIndex() == TAG_BODY)
      moving = moving || o->isActive();
    else if (o->getUserIndex() == TAG_COLLIDER)
      moving = moving || static_cast<const ColliderRecord*>(o->getUserPointer())->movedStep > since;
    else
      return true;
    if (objects) objects->push_back(o);
    return true;
  }
};

}  // namespace

const void* PhysicsWorld::ObjectOf(const Collider* c) {
  return c && c->record_ && c->record_->object ? c->record_->object.get() : nullptr;
}

bool PhysicsWorld::TakeQuietMark(Vector3 center, Vector3 halfExtents, const Collider* ignore,
                                 QuietMark& mark) {
  JoinPending();
  mark.changes = s_->changes;
  mark.step = steps_;
  mark.objects.clear();
  // Moved in the last step counts: what moved then may still be settling against the box.
  QuietProbe probe(steps_ == 0 ? 0 : steps_ - 1,
                   static_cast<const btCollisionObject*>(ObjectOf(ignore)), &mark.objects);
  s_->broadphase.aabbTest(ToBt(center - halfExtents), ToBt(center + halfExtents), probe);
  return !probe.moving;
}

bool PhysicsWorld::StillQuiet(Vector3 center, Vector3 halfExtents, const Collider* ignore,
                              const QuietMark& mark) {
  JoinPending();
  // Any collider or body that joined, left or was rebuilt changes the count: the recorded
  // objects are all still there.
  if (mark.changes != s_->changes) return false;
  for (const void* p : mark.objects) {
    auto* o = static_cast<const btCollisionObject*>(p);
    if (o->getUserIndex() == TAG_BODY
            ? o->isActive()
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
  JoinPending();
  s_->writtenBack = 0;
  bool kinematicMoving = s_->SyncIn(matrix_);
  // Nothing awake after the last step, nothing woken since and nothing moved into anything (a
  // move or teleport wakes its body): the step would change nothing, and there is nothing to
  // write back.
  if (kinematicMoving || s_->woken || s_->awakeAfterStep > 0) {
    s_->woken = false;
    const auto start = std::chrono::steady_clock::now();
    s_->world.stepSimulation(step, 0);
    s_->bulletSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s_->SyncOut();
  }
  std::vector<TriggerEvent>& events = s_->stepEvents;
  events.clear();
  s_->GatherTriggers(matrix_, events);
  s_->Deliver(events);
}

}  // namespace engine
