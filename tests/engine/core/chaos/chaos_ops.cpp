// The random operations of the chaos run: objects made, copied, moved, switched and destroyed;
// tweens and sequences started and controlled; scenes loaded at once and asynchronously;
// destruction flushed; and the one operation that picks among them (and the bodies' edits).
#include <algorithm>
#include <cstdio>

#include "engine/tween/tween_engine.h"
#include "tests/engine/core/chaos/chaos.h"

namespace engine::chaos {

// ---- the run's state --------------------------------------------------------------------------

namespace {
uint64_t Key(ObjectHandle h) {
  return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}
}  // namespace

void Chaos::Violation(const std::string& kind, const std::string& detail) {
  Kind& k = kinds[kind];
  if (k.count++ == 0) {
    k.firstFrame = Frame();
    // Said at once: a sanitizer report later in the run ends it before its summary.
    std::fprintf(stderr, "chaos seed %u, frame %llu: first %s%s\n", seed,
                 static_cast<unsigned long long>(k.firstFrame), kind.c_str(), detail.c_str());
  }
  // The first few of each kind, so a frequent kind hides no rare one.
  if (k.count <= 3) violations.push_back("frame " + std::to_string(Frame()) + ": " + kind + detail);
}

SceneObject* Chaos::Pick(const std::vector<Ref<SceneObject>>& from) {
  for (int tries = 0; tries < 4 && !from.empty(); ++tries)
    if (SceneObject* o = from[static_cast<size_t>(Below(static_cast<int>(from.size())))].Get())
      return o;
  return nullptr;
}

void Chaos::Know(SceneObject& o) {
  if (copying > 0) {
    knownLater.push_back(&o);
    return;
  }
  if (!known.insert(Key(o.handle())).second) return;
  objects.push_back(&o);
  if (RoleOf(o) != Role::Plain) physical.push_back(&o);
}

size_t Chaos::LiveCount() const {
  size_t n = 0;
  for (auto& r : objects) n += r ? 1 : 0;
  return n;
}

size_t Chaos::LivePhysical() const {
  size_t n = 0;
  for (auto& r : physical) n += r ? 1 : 0;
  return n;
}

void Chaos::Prune() {
  std::erase_if(objects, [](const Ref<SceneObject>& r) { return !r; });
  std::erase_if(physical, [](const Ref<SceneObject>& r) { return !r; });
  known.clear();
  for (auto& r : objects) known.insert(Key(r.Get()->handle()));
  std::erase_if(tweens, [](const Tween& t) { return !t.IsAlive(); });
}

// ---- objects ----------------------------------------------------------------------------------

namespace {

// Plain objects and rigs take plain children; bodies, parts and zones take none of them.
bool TakesChildren(const SceneObject* o) {
  return o && (RoleOf(*o) == Role::Plain || RoleOf(*o) == Role::Rig);
}

size_t SubtreeSize(SceneObject& o) {
  size_t n = 0;
  o.ForEachInHierarchy([&](SceneObject&) { ++n; });
  return n;
}

// Copies `original` after pointing its actors at random objects, some inside the copied tree.
void Copy(Chaos& c, SceneObject& original, SceneObject* parent) {
  struct Expected {
    bool inside;
    SceneObject* buddy;
  };
  std::unordered_map<int, Expected> expected;
  std::vector<SceneObject*> inTree;
  original.ForEachInHierarchy([&](SceneObject& o) { inTree.push_back(&o); });
  original.ForEachInHierarchy([&](SceneObject& o) {
    for (Actor* a : o.GetComponents<Actor>()) {
      a->serial = ++c.nextId;
      SceneObject* b = c.Chance(0.5)
                           ? inTree[static_cast<size_t>(c.Below(static_cast<int>(inTree.size())))]
                           : c.AnyObject();
      a->buddy = b;
      expected[a->serial] = {b && b->IsChildOf(original), b};
    }
  });
  ++c.copying;
  SceneObject* copy = Instantiate(original, parent);
  copy->ForEachInHierarchy([&](SceneObject& o) {
    for (Actor* a : o.GetComponents<Actor>()) {
      auto it = expected.find(a->serial);
      if (it == expected.end()) continue;  // added by a hook of the copy
      SceneObject* b = a->buddy.Get();
      bool ok = it->second.inside ? (b && b != it->second.buddy && b->IsChildOf(*copy))
                                  : b == it->second.buddy;
      if (!ok)
        c.Violation(
            "a copy's reference was not remapped into the copy (or an outside one changed)");
    }
  });
  if (--c.copying > 0) return;
  c.Know(*copy);
  std::vector<Ref<SceneObject>> later;
  later.swap(c.knownLater);
  for (auto& r : later)
    if (SceneObject* o = r.Get()) c.Know(*o);
}

// A copy of anything but a part, under a plain object or a rig outside it (or at the root).
void CopySomething(Chaos& c, SceneObject& target) {
  if (RoleOf(target) == Role::Part || SubtreeSize(target) >= 20) return;
  SceneObject* parent = c.AnyObject();
  if (!TakesChildren(parent) || parent->IsChildOf(target)) parent = nullptr;
  Copy(c, target, parent);
}

// Kept across loads from a closing scene (a teardown hook's doing), an object lives on: its
// trackers may have heard nothing while their scene closed, so what they count may be stale.
void Keep(Chaos& c, SceneObject& o) {
  SceneObject* root = o.root();
  const bool rescued = root->scene() && root->scene()->IsClosing();
  o.KeepAcrossSceneLoads();
  if (!rescued) return;
  root->ForEachInHierarchy([&](SceneObject& x) {
    for (Actor* a : x.GetComponents<Actor>())
      if (a->tracker) a->Shake(c.Steps() + 1);
  });
}

// ---- scenes -----------------------------------------------------------------------------------

const char* AnyScene(Chaos& c) {
  return c.Chance(0.7) ? "Chaos" : "Empty";
}

// ---- tweens -----------------------------------------------------------------------------------

void Remember(Chaos& c, Tween t) {
  if (c.tweens.size() < 48)
    c.tweens.push_back(t);
  else
    c.tweens[static_cast<size_t>(c.Below(48))] = t;
}

// A callback of a tween on `ref`'s object: it must never run once that object is freed. Run
// by a control call between frames, it sometimes frees that object there and then (a flush or a
// load runs at once outside a frame), and the tween must stop quietly.
std::function<void()> OnTarget(Chaos& c, Ref<SceneObject> ref, const char* what, double p) {
  return [&c, ref, what, p] {
    if (!ref) c.Violation(std::string("tween ") + what + " ran for a freed target");
    ++c.callbacks[FROM_TWEEN];
    if (!c.world->inFrame() && c.Chance(0.1)) {
      if (c.Chance(0.8)) {
        Destroying(c, ref.Get());
        Flush(c);
      } else {
        LoadNow(c, AnyScene(c));
      }
    }
    if (c.Chance(p)) c.Op(nullptr);
  };
}

Tween TransformTween(Chaos& c, Transform& t) {
  Vector3 to{c.Range(-6, 6), c.Range(0.3f, 1.5f), 0};
  float d = c.Range(0, 0.2f);
  switch (c.Below(6)) {
    case 0:
      return tween::LocalMove(t, {c.Range(-1, 1), c.Range(0, 1), 0}, d);
    case 1:
      return tween::Jump(t, to, 0.5f, 1 + c.Below(2), d);
    case 2:
      return tween::PunchPosition(t, {0.3f, 0, 0}, d);
    case 3:
      return tween::Scale(t, c.Range(0.5f, 1.5f), d);
    case 4:
      return tween::Rotate(t, Vector3{0, c.Range(0, 360), 0}, d);
    default:
      return tween::Move(t, to, d);
  }
}

void StartTweens(Chaos& c, SceneObject& target) {
  Ref<SceneObject> ref = &target;
  Tween t = TransformTween(c, target.transform());
  t.WhenCompleted(OnTarget(c, ref, "WhenCompleted", 0.2))
      .WhenKilled(OnTarget(c, ref, "WhenKilled", 0.2));
  if (c.Chance(0.3)) t.WhenUpdated(OnTarget(c, ref, "WhenUpdated", 0.05));
  if (c.Chance(0.3)) t.WhenStarted(OnTarget(c, ref, "WhenStarted", 0.3));
  if (c.Chance(0.2)) t.AfterDelay(c.Range(0, 0.1f));
  if (c.Chance(0.2)) t.Loop(2, LoopKind::Yoyo);
  if (c.Chance(0.2)) t.KeepWhenComplete();
  Remember(c, t);
  if (auto* a = target.GetComponent<Actor>(); a && c.Chance(0.5)) {
    Ref<Actor> owner = a;
    Tween v = tween::Float(0, 1, c.Range(0, 0.2f),
                           [&c, owner](float) {
                             if (!owner)
                               c.Violation("a bound value tween wrote after its owner was freed");
                           })
                  .BindTo(a)
                  .WhenKilled([&c, owner] {
                    if (!owner) c.Violation("WhenKilled ran for a tween whose owner was freed");
                  });
    Remember(c, v);
  }
}

// A sequence bound to `target`: moves, then calls (some at one time) that may free it.
void StartSequence(Chaos& c, SceneObject& target) {
  Ref<SceneObject> ref = &target;
  Sequence s = tween::NewSequence();
  s.Append(TransformTween(c, target.transform()));
  s.AppendCall(OnTarget(c, ref, "sequence call", 0.3));
  if (c.Chance(0.5)) s.Join(tween::Rotate(target.transform(), Vector3{0, 90, 0}, 0.1f));
  s.AppendCall(OnTarget(c, ref, "sequence call", 0.3));
  s.AppendInterval(c.Range(0, 0.1f));
  if (SceneObject* other = c.AnyObject()) s.Append(TransformTween(c, other->transform()));
  s.AppendCall(OnTarget(c, ref, "sequence call", 0.3));
  s.InsertCall(c.Range(0, 0.2f), OnTarget(c, ref, "sequence call", 0.3));
  s.BindTo(&target)
      .WhenCompleted(OnTarget(c, ref, "sequence WhenCompleted", 0.2))
      .WhenKilled(OnTarget(c, ref, "sequence WhenKilled", 0.2));
  Remember(c, s);
}

}  // namespace

SceneObject* NewObject(Chaos& c, SceneObject* parent) {
  auto* o = SceneObject::Create(c.Name("o"), TakesChildren(parent) ? parent : nullptr);
  if (c.Chance(0.3)) o->SetActive(false);
  int actors = c.Below(3);
  for (int i = 0; i < actors; ++i) o->AddComponent<Actor>();
  c.Know(*o);
  return o;
}

void Destroying(Chaos& c, Object* what) {
  if (!what) return;
  c.destroyedThisFrame.push_back(what->handle());
  Destroy(what);
}

void TweenControl(Chaos& c) {
  if (c.tweens.empty()) return;
  ++c.controls;
  Tween t = c.tweens[static_cast<size_t>(c.Below(static_cast<int>(c.tweens.size())))];
  switch (c.Below(8)) {
    case 0:
      t.Complete();
      break;
    case 1:
      t.Kill(true);
      break;
    case 2:
      t.Kill();
      break;
    case 3:
      t.Restart();
      break;
    case 4:
      t.Rewind();
      break;
    case 5:
      t.Pause();
      break;
    case 6:
      t.Play();
      break;
    default:
      if (SceneObject* o = c.AnyObject()) tween::KillAllOf(o, c.Chance(0.5));
  }
}

// Whatever the completed callback destroys goes by the end of the frame it runs in.
void LoadAsync(Chaos& c, const char* scene) {
  ++c.asyncLoads;
  PendingLoad load;
  load.operation = c.world->LoadSceneAsync(scene);
  load.frame = c.Frame();
  load.completions = std::make_shared<int>(0);
  std::weak_ptr<AsyncOperation> weak = load.operation;
  std::shared_ptr<int> completions = load.completions;
  load.operation->completed = [&c, weak, completions] {
    ++c.callbacks[FROM_LOAD];
    ++*completions;
    if (auto op = weak.lock(); op && !op->isDone())
      c.Violation("an asynchronous load's completed callback ran before it was done");
    c.budget = std::max(c.budget, 8);
    const int n = 1 + c.Below(3);
    for (int i = 0; i < n; ++i) {
      if (c.Chance(0.4))
        Destroying(c, c.AnyObject());
      else
        c.Op(nullptr);
    }
  };
  c.loads.push_back(std::move(load));
}

void LoadNow(Chaos& c, const char* scene) {
  ++c.syncLoads;
  c.world->LoadScene(scene);
}

void Flush(Chaos& c) {
  ++c.flushes;
  c.world->FlushDestroyed();
}

// ---- one operation ----------------------------------------------------------------------------

void Chaos::Op(Actor* self) {
  if (depth > 3 || budget <= 0) return;
  --budget;
  ++depth;
  ++operations;
  const bool crowded = objects.size() > 600 || liveAtFrameStart > 250;
  SceneObject* target = AnyObject();
  SceneObject* mine = self ? &self->sceneObject() : nullptr;
  switch (Below(24)) {
    case 0:
      if (!crowded) NewObject(*this, Chance(0.5) ? target : nullptr);
      break;
    case 1:
      if (!crowded && Chance(0.3) && physicalAtFrameStart < 16) NewPhysical(*this);
      break;
    case 2:  // a copy, with references inside it remapped
      if (!crowded && target) CopySomething(*this, *target);
      break;
    case 3:
      Destroying(*this, target);
      break;
    case 4:  // the caller itself, or its parent
      if (mine) Destroying(*this, Chance(0.5) || !mine->parent() ? mine : mine->parent());
      break;
    case 5:
      if (self)
        Destroying(*this, Chance(0.5) ? static_cast<Object*>(self)
                          : target    ? target->GetComponent<Actor>()
                                      : nullptr);
      break;
    case 6:  // plain objects and rigs move among plain objects and rigs
      if (target && TakesChildren(target)) {
        SceneObject* parent = Chance(0.3) ? nullptr : AnyObject();
        if (parent && !TakesChildren(parent)) parent = nullptr;
        target->SetParent(parent, Chance(0.5));
      }
      break;
    case 7:
      if (target) target->SetActive(!target->activeSelf());
      break;
    case 8:
      if (target) {
        auto actors = target->GetComponents<Actor>();
        if (!actors.empty()) {
          Actor* a = actors[static_cast<size_t>(Below(static_cast<int>(actors.size())))];
          if (!a->tracker) a->SetEnabled(!a->enabled());
        }
        if (Collider* col = AnyCollider(*this, *target); col && Chance(0.5))
          col->SetEnabled(!col->enabled());
      }
      break;
    case 9:
      if (target && !crowded) target->AddComponent<Actor>();
      break;
    case 10: {
      Actor* a = self && Chance(0.5) ? self : target ? target->GetComponent<Actor>() : nullptr;
      if (a && a->IsLive()) {
        TaskHandle h = a->StartTask(a->Work(Below(Chance(0.1) ? 4 : 3)));
        if (h && Chance(0.2)) a->StopTask(h);
      } else if (a && Chance(0.3)) {
        a->StopAllTasks();
      }
      break;
    }
    case 11:
      if (target) StartTweens(*this, *target);
      break;
    case 12:
      if (target) tween::KillAllOf(target, Chance(0.5));
      break;
    case 13:
      bus.Raise(ChaosEvent{{}, Below(100)});
      break;
    case 14:  // bodies move through the zones
      if (target && target->GetComponent<RigidBody>()) target->transform().SetPosition(Spot());
      break;
    case 15:
      if (target && Chance(0.2)) Keep(*this, *target);
      break;
    case 16: {  // scenes: at once (or at the end of what runs), asynchronously; flushes
      const double r = Range(0, 1);
      if (r < 0.006)
        LoadNow(*this, AnyScene(*this));
      else if (r < 0.014)
        LoadAsync(*this, AnyScene(*this));
      else if (r < 0.06)
        Flush(*this);
      break;
    }
    case 17:
      if (target) target->SetSiblingIndex(Below(4));
      break;
    case 18:
    case 19:
    case 20:
      if (SceneObject* p = AnyPhysical()) EditPhysical(*this, *p);
      break;
    case 21:
      TweenControl(*this);
      break;
    case 22:
      if (target && Chance(0.5)) StartSequence(*this, *target);
      break;
    case 23:
      if (!crowded && Chance(0.2) && physicalAtFrameStart < 16) NewRig(*this, nullptr);
      break;
  }
  --depth;
}

// From a teardown hook: something made, added, copied or switched on for the first time, most
// likely under a root of the closing scenes whose turn has not come.
void Chaos::TeardownOp(Actor* self) {
  ++callbacks[FROM_HOOK];
  if (depth > 3 || teardownBudget <= 0) return;
  --teardownBudget;
  ++depth;
  ++operations;
  SceneObject* target = AnyObject();
  switch (Below(6)) {
    case 0:
      NewObject(*this, target);
      break;
    case 1:
      if (target) target->AddComponent<Actor>();
      break;
    case 2:
      if (target) CopySomething(*this, *target);
      break;
    case 3:
      if (target) target->SetActive(true);
      break;
    case 4:
      if (target && RoleOf(*target) == Role::Rig)
        NewBody(*this, target, target->transform().position() + Vector3{0, 0.5f, 0});
      else if (target && RoleOf(*target) == Role::Body)
        NewPart(*this, *target);
      break;
    default:
      if (self) Op(self);
  }
  --depth;
}

}  // namespace engine::chaos
