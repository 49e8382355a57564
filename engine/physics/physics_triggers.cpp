// Trigger contacts: gathered after the simulation, then delivered to the behaviours on both sides.

#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/physics_world_state.h"
#include "engine/physics/rigid_body.h"

namespace engine {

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

// The object that hears a collider's contacts besides its own: its body's, when that differs.
SceneObject* HolderOf(const ColliderRecord& c) {
  return c.body && c.body->sceneObject != c.sceneObject ? &c.body->body->sceneObject() : nullptr;
}

struct TriggerContacts : btCollisionWorld::ContactResultCallback {
  PhysicsWorldState& s;
  ColliderRecord& trigger;
  const uint32_t* matrix;
  std::vector<ColliderRecord*>& found;
  TriggerContacts(PhysicsWorldState& s, ColliderRecord& t, const uint32_t* m,
                  std::vector<ColliderRecord*>& f)
      : s(s), trigger(t), matrix(m), found(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == trigger.object.get()) return false;
    if (o->getUserIndex() == TAG_COLLIDER) {
      auto* c = static_cast<const ColliderRecord*>(o->getUserPointer());
      return !c->trigger && (!c->body || c->body->detect);
    }
    if (o->getUserIndex() == TAG_BODY)
      return static_cast<const BodyRecord*>(o->getUserPointer())->detect;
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
    if (o->getUserIndex() == TAG_BODY)
      found = o->isActive();
    else if (o->getUserIndex() == TAG_COLLIDER)
      found = static_cast<const ColliderRecord*>(o->getUserPointer())->movedStep == step;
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
    auto previous = std::equal_range(
        pairs.begin(), pairs.end(), Pair{t.serial, 0, {}, {}, nullptr, nullptr, 0, {}},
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
    // Bullet skips some part pairs of a compound (a box against a box) when both objects sleep,
    // and a trigger always does (it is static): awake for its test, it sees every part of a
    // resting body.
    t.object->setActivationState(ACTIVE_TAG);
    world.contactTest(t.object.get(), cb);
    t.object->forceActivationState(ISLAND_SLEEPING);
    for (ColliderRecord* o : found)
      now.push_back(
          {t.serial, o->serial, t.collider, o->collider, &t, o, 0, {HolderOf(t), HolderOf(*o)}});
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
      if (p.told)
        events.push_back({TriggerEvent::Exit,
                          p.trigger,
                          p.other,
                          p.triggerSerial,
                          p.otherSerial,
                          p.told,
                          {p.holders[0], p.holders[1]}});
      ++i;
    } else if (i == pairs.size() || now[j] < pairs[i]) {
      const Pair& p = now[j];
      enters.push_back(
          {TriggerEvent::Enter, p.trigger, p.other, p.triggerSerial, p.otherSerial, 0, {}});
      ++j;
    } else {
      now[j] = pairs[i];  // the same contact going on, as it began
      const Pair& p = now[j];
      stays.push_back(
          {TriggerEvent::Stay, p.trigger, p.other, p.triggerSerial, p.otherSerial, 0, {}});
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
      if (it->told)
        exits.push_back({TriggerEvent::Exit,
                         it->trigger,
                         it->other,
                         it->triggerSerial,
                         it->otherSerial,
                         it->told,
                         {it->holders[0], it->holders[1]}});
    } else {
      *keep++ = *it;
    }
  }
  pairs.erase(keep, pairs.end());
}

namespace {

// Only behaviours that stay live hear: one whose object is being torn down (destroyed, its scene
// unloaded) or switched off has nothing left to hear but its OnDisable (and OnDestroy), even
// while its turn for them has not come yet. During an unload that holds for the roots whose
// teardown has not begun either: their scene is closing, and they go with it.
bool Hears(const Component& c) {
  const Scene* scene = c.sceneObject().scene();
  return c.IsBehaviour() && c.IsLive() && !c.IsClosing() && !(scene && scene->IsClosing()) &&
         c.sceneObject().activeInHierarchy();
}

// Live, and on an object being switched off whose own turn has not come yet: the deactivation
// may still be undone before it reaches the behaviour (a hook before it switches the object on
// again), and then it stayed live for the whole contact.
bool SwitchingOff(const Component& c) {
  const Scene* scene = c.sceneObject().scene();
  return c.IsBehaviour() && c.IsLive() && !c.IsClosing() && !(scene && scene->IsClosing()) &&
         !c.sceneObject().activeInHierarchy();
}

void Call(Behaviour& b, TriggerEvent::Kind kind, Collider& other) {
  const char* hook = kind == TriggerEvent::Enter  ? "OnTriggerEnter"
                     : kind == TriggerEvent::Stay ? "OnTriggerStay"
                                                  : "OnTriggerExit";
  try {
    if (kind == TriggerEvent::Enter)
      b.OnTriggerEnter(other);
    else if (kind == TriggerEvent::Stay)
      b.OnTriggerStay(other);
    else
      b.OnTriggerExit(other);
  } catch (const std::exception& e) {
    Log::Error(std::string(hook) + " of " + b.Type().name() + " on \"" + b.sceneObject().name() +
               "\" failed: " + e.what());
  }
}

// Every behaviour of `receiver` that hears, as listed when the call began (a hook may add more,
// always at the end), each once `before` allowed it (false: the rest hear nothing). An Exit for
// one on an object being switched off is held back in `late`.
template <class Before>
void CallTrigger(SceneObject& receiver, TriggerEvent::Kind kind, Collider& other, Before before,
                 std::vector<PhysicsWorldState::LateExit>* late = nullptr) {
  const auto& components = receiver.components();
  for (size_t i = 0, n = components.size(); i < n && i < components.size(); ++i) {
    Component* c = components[i].get();
    if (late && SwitchingOff(*c)) {
      auto* b = static_cast<Behaviour*>(c);
      late->push_back({b, b->timesLive(), &other});
      continue;
    }
    if (!Hears(*c)) continue;
    auto* b = static_cast<Behaviour*>(c);
    if (!before(*b)) return;
    Call(*b, kind, other);
  }
}

}  // namespace

PhysicsWorldState::Pair* PhysicsWorldState::FindPair(uint32_t triggerSerial, uint32_t otherSerial) {
  Pair key{triggerSerial, otherSerial, {}, {}, nullptr, nullptr, 0, {}};
  auto it = std::lower_bound(pairs.begin(), pairs.end(), key);
  return it != pairs.end() && it->triggerSerial == triggerSerial && it->otherSerial == otherSerial
             ? &*it
             : nullptr;
}

// Each event is checked when its turn comes, since an earlier callback may have changed the
// contact: an Enter or Stay whose pair ended meanwhile is dropped (its Exit went out, or it ends
// unheard), and each side hears a pair's Exit only after its Enter.
void PhysicsWorldState::Deliver(const std::vector<TriggerEvent>& events) {
  DeliverLateExits();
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
      if (e.kind == TriggerEvent::Exit) {
        if (e.told & (1u << side)) TellExit(e, side, self, peer);
      } else if (!Tell(e, side, self, peer)) {
        break;
      }
    }
  }
}

// The pair is looked up again before each behaviour's call: an earlier one (on this side, or on
// the first side) may have ended it, and then the rest hear nothing. The behaviours that heard an
// Enter are kept, for the Exit of a pair that ends while its Enter goes out.
bool PhysicsWorldState::Tell(const TriggerEvent& e, int side, Collider& self, Collider& peer) {
  Pair* pair = FindPair(e.triggerSerial, e.otherSerial);
  if (!pair) return false;
  const uint8_t bit = static_cast<uint8_t>(1u << side);
  const bool enter = e.kind == TriggerEvent::Enter;
  if (enter)
    pair->told |= bit;
  else if (!(pair->told & bit))
    return true;
  Ref<SceneObject> holder = pair->holders[side];
  // (Enters go out only from a step's delivery, never inside another Enter's callbacks.)
  if (enter) {
    entering.triggerSerial = e.triggerSerial;
    entering.otherSerial = e.otherSerial;
    entering.side = side;
    entering.told.clear();
  }
  auto goesOn = [&](Behaviour& b) {
    if (!FindPair(e.triggerSerial, e.otherSerial)) return false;
    if (enter) entering.told.push_back(&b);
    return true;
  };
  CallTrigger(self.sceneObject(), e.kind, peer, goesOn);
  if (SceneObject* h = holder.Get(); h && h != &self.sceneObject())
    CallTrigger(*h, e.kind, peer, goesOn);
  if (enter) entering.side = -1;
  return true;
}

void PhysicsWorldState::TellExit(const TriggerEvent& e, int side, Collider& self, Collider& peer) {
  if (entering.side == side && entering.triggerSerial == e.triggerSerial &&
      entering.otherSerial == e.otherSerial) {
    for (const Ref<Behaviour>& b : entering.told) {
      Behaviour* heard = b.Get();
      if (heard && SwitchingOff(*heard))
        lateExits.push_back({heard, heard->timesLive(), &peer});
      else if (heard && Hears(*heard))
        Call(*heard, e.kind, peer);
    }
    return;
  }
  auto all = [](Behaviour&) { return true; };
  CallTrigger(self.sceneObject(), e.kind, peer, all, &lateExits);
  if (SceneObject* h = e.holders[side].Get(); h && h != &self.sceneObject())
    CallTrigger(*h, e.kind, peer, all, &lateExits);
}

// Those whose object is still on its way (a deactivation going on around this call) wait on;
// those that went off, or whose partner collider is gone, are dropped.
void PhysicsWorldState::DeliverLateExits() {
  if (lateExits.empty()) return;
  std::vector<LateExit> due;
  due.swap(lateExits);  // a callback may hold back more
  for (const LateExit& l : due) {
    Behaviour* b = l.behaviour.Get();
    Collider* other = l.other.Get();
    if (!b || !other || b->timesLive() != l.timesLive) continue;
    if (SwitchingOff(*b))
      lateExits.push_back(l);
    else if (Hears(*b))
      Call(*b, TriggerEvent::Exit, *other);
  }
}

}  // namespace engine
