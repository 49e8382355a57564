// The probe behaviour: every hook checks the contract it is called under, then may edit the
// world; trackers also check the order of the trigger callbacks of each contact.
#include <algorithm>

#include "tests/engine/core/chaos/chaos.h"

namespace engine::chaos {

Chaos* g_chaos = nullptr;

bool Closing(const SceneObject& o) {
  return o.IsClosing() || (o.scene() && o.scene()->IsClosing());
}

Actor::Actor() {
  if (g_chaos) g_chaos->alive.insert(this);
}

Actor::~Actor() {
  if (!g_chaos) return;
  if (created && !destroyed)
    g_chaos->Violation("an actor was freed after OnCreate without OnDestroy");
  g_chaos->alive.erase(this);
}

void Actor::Check(bool ok, const char* hook, const char* what) {
  if (!ok)
    g_chaos->Violation(std::string(hook) + " " + what, " on \"" + sceneObject().name() + "\"");
}

void Actor::Phase(int phase, const char* hook) {
  uint64_t frame = World::Get().clock().frameCount;
  if (frame != phaseFrame) {
    phaseFrame = frame;
    lastPhase = 0;
  }
  Check(phase >= lastPhase, hook, "out of frame order");
  lastPhase = phase;
}

bool Actor::Runnable() const {
  return live && started && IsLive() && sceneObject().activeInHierarchy() && enabled();
}

void Actor::MaybeOp(Source from, double p) {
  ++g_chaos->callbacks[from];
  if (g_chaos->Chance(p)) g_chaos->Op(this);
}

void Actor::OnChannel(ChaosEvent&) {
  Check(live && IsLive(), "channel listener", "called while not subscribed");
  MaybeOp(FROM_CHANNEL, 0.2);
}

Task Actor::Work(int kind) {
  const int disablesAtStart = disables;
  for (int round = 0; round < 6; ++round) {
    switch (kind) {
      case 0:
        co_await Wait::NextFrame();
        break;
      case 1:
        co_await Wait::Seconds(g_chaos->Range(0, 0.1f));
        break;
      case 2:
        co_await Wait::Until([this, disablesAtStart] {
          Check(IsLive() && disables == disablesAtStart, "wait condition",
                "asked for a behaviour that is not live");
          MaybeOp(FROM_CONDITION, 0.1);
          return g_chaos->Chance(0.5);
        });
        break;
      default:  // the latest asynchronous load, held by the task while it waits
        if (g_chaos->loads.empty()) {
          co_await Wait::NextFrame();
        } else {
          std::shared_ptr<AsyncOperation> load = g_chaos->loads.back().operation;
          co_await Wait::For(*load);
          Check(load->isDone(), "task", "resumed from a wait for a load that is not done");
        }
    }
    Check(IsLive() && sceneObject().activeInHierarchy() && disables == disablesAtStart, "task",
          "resumed for a behaviour that is not live (or went off since it started)");
    Phase(3, "task");
    MaybeOp(FROM_TASK, 0.3);
  }
}

void Actor::OnCreate() {
  Check(!created && !destroyed && sceneObject().activeInHierarchy(), "OnCreate", "out of turn");
  Check(!Closing(sceneObject()), "OnCreate", "during a teardown it belongs to");
  created = true;
  g_chaos->Know(sceneObject());
  MaybeOp(FROM_HOOK, 0.15);
}

void Actor::OnEnable() {
  Check(created && !live && !destroyed && sceneObject().activeInHierarchy() && enabled(),
        "OnEnable", "out of turn");
  Check(!Closing(sceneObject()), "OnEnable", "during a teardown it belongs to");
  live = true;
  liveStep_ = g_chaos->Steps();
  g_chaos->bus.Subscribe<ChaosEvent>({this, &Actor::OnChannel}, 0);
  MaybeOp(FROM_HOOK, 0.15);
}

void Actor::Start() {
  Check(live && !started && !destroyed, "Start", "out of turn");
  started = true;
  Phase(0, "Start");
  MaybeOp(FROM_HOOK, 0.15);
}

void Actor::PhysicsUpdate() {
  Check(Runnable(), "PhysicsUpdate", "on a behaviour that is not live");
  Phase(1, "PhysicsUpdate");
  MaybeOp(FROM_HOOK, 0.02);
}

void Actor::Update() {
  Check(Runnable(), "Update", "on a behaviour that is not live");
  Phase(2, "Update");
  MaybeOp(FROM_HOOK, 0.05);
}

void Actor::LateUpdate() {
  Check(Runnable(), "LateUpdate", "on a behaviour that is not live");
  Phase(5, "LateUpdate");
  MaybeOp(FROM_HOOK, 0.02);
}

// Teardown hooks of an unload or of the world's end often make or wake things elsewhere, under
// roots whose turn has not come yet: those must go with the teardown, never created.
void Actor::OnDisable() {
  Check(live && created && !destroyed, "OnDisable", "out of turn");
  live = false;
  ++disables;
  unsure_ = true;
  g_chaos->bus.Unsubscribe<ChaosEvent>({this, &Actor::OnChannel});
  if (Closing(sceneObject()) && g_chaos->Chance(0.3))
    g_chaos->TeardownOp(this);
  else
    MaybeOp(FROM_HOOK, 0.15);
}

void Actor::OnDestroy() {
  Check(created && !live && !destroyed, "OnDestroy", "out of turn");
  destroyed = true;
  if (Closing(sceneObject()) && g_chaos->Chance(0.3))
    g_chaos->TeardownOp(this);
  else
    MaybeOp(FROM_HOOK, 0.2);
}

void Actor::OnApplicationPause(bool) {
  Check(created && !destroyed && sceneObject().activeInHierarchy(), "OnApplicationPause",
        "on a gone behaviour");
  MaybeOp(FROM_HOOK, 0.1);
}

void Actor::Shake(uint64_t step) {
  unsure_ = true;
  shakenStep_ = std::max(shakenStep_, step);
}

// Every contact that goes on is heard once per physics step (Enter in its first, Stay after),
// so a tracker that was live and unshaken through the whole of the last step heard each of its
// open contacts in it. An exact one has one contact per partner: open when the last it heard of
// it then was not its Exit. A counted one may have several: the ones it heard then bound the
// ones it counts (an Exit may have gone unheard, by the side of a collider leaving with its
// object), and after it went off or changed body they are all it knows.
void Actor::Resync(uint64_t now) {
  if (now == seenStep_) return;
  seenStep_ = now;
  if (liveStep_ + 1 >= now || shakenStep_ + 1 >= now) return;
  for (auto it = contacts_.begin(); it != contacts_.end();) {
    Contact& k = it->second;
    const bool inLast = k.step + 1 == now;
    const int heard = inLast ? k.heard : 0;
    if (exact)
      k.open = inLast && !k.endedLast && heard > 0 ? 1 : 0;
    else
      k.open = unsure_ ? heard : std::min(k.open, heard);
    it = k.open == 0 ? contacts_.erase(it) : std::next(it);
  }
  unsure_ = false;
}

void Actor::Trigger(const char* hook, Collider& c, TriggerKind kind) {
  Check(live && IsLive(), hook, "on a behaviour that is not live");
  Check(!Closing(sceneObject()) && !IsClosing(), hook, "on a closing object");
  if (tracker) {
    const uint64_t now = g_chaos->Steps();
    Resync(now);
    Contact& k = contacts_[(static_cast<uint64_t>(c.handle().index) << 32) | c.handle().generation];
    if (k.step != now) {
      k.step = now;
      k.heard = 0;
    }
    // The side of a collider that leaves with its destroyed object hears no Exit, so an object
    // marked for destruction may meet a partner again without one.
    const bool sure = !unsure_ && !sceneObject().IsMarkedForDestruction();
    const bool ok = kind == ENTER ? !(sure && exact && k.open > 0) : !(sure && k.open == 0);
    if (!ok)
      g_chaos->Violation(
          std::string(hook) + (kind == ENTER ? " for a contact that had entered already"
                                             : " for a contact that never entered"),
          " on \"" + sceneObject().name() + "\" with \"" + c.sceneObject().name() + "\" (" +
              (exact ? "exact" : "counted") + ", step " + std::to_string(now) + ")");
    if (kind == ENTER) {
      ++k.open;
      ++k.heard;
    } else if (kind == STAY) {
      ++k.heard;
    } else {
      k.open = std::max(0, k.open - 1);
    }
    k.endedLast = kind == EXIT;
  }
  MaybeOp(FROM_TRIGGER, 0.2);
}

}  // namespace engine::chaos
