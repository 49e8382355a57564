// A seeded stress run of the lifecycle: random edits of the world (create, copy, destroy — the
// caller and its parent included —, re-parent, activate, enable, add and remove components,
// start and stop tasks, start, control and kill tweens and sequences, subscribe and raise on a
// channel, build and edit dynamic and kinematic bodies of several colliders (mass, kinematic,
// colliders added, removed, switched and moved, the rigid body taken and given back), move
// them through triggers, load scenes at once and asynchronously, flush destruction, pause the
// application) made from inside every kind of callback: hooks (teardown hooks of unloads and
// of the world's end among them), task resumptions, wait conditions, tween and sequence
// callbacks, trigger callbacks, channel listeners and asynchronous loads' completed callbacks;
// and between frames, where loads and flushes free things at once. Every callback checks the
// contract it relies on when it runs (nothing is created or enabled by a teardown it belongs
// to, no trigger callback reaches a closing object, each contact's callbacks come Enter first,
// no tween calls back for a freed target), and every frame ends with a check of the whole
// world (what was destroyed during it is gone, asynchronous loads finish).
//
// The short run is a normal test; a long run takes its frames and seeds from the environment
// (see the README):
//   BRICKTOWN_CHAOS_FRAMES=200000 BRICKTOWN_CHAOS_SEED=7 BRICKTOWN_CHAOS_SEEDS=4
//   build/tests/engine/core/chaos/engine_lifecycle_chaos_tests
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/core/chaos/chaos.h"
#include "tests/testing/test_world.h"

namespace engine::chaos {
namespace {

// After each frame: what was destroyed during it is gone, what is alive is consistent, and each
// asynchronous load finishes within two frames of its turn.
void CheckWorld(Chaos& c) {
  for (auto h : c.destroyedThisFrame)
    if (Object* o = Object::Resolve(h)) {
      auto* so = Cast<SceneObject>(o);
      if (!so) so = &static_cast<Component*>(o)->sceneObject();
      c.Violation("an object destroyed during the frame outlived it",
                  ": \"" + o->name() + "\" of \"" + so->root()->name() + "\" in scene " +
                      (so->scene() ? so->scene()->name() : "none"));
    }
  c.destroyedThisFrame.clear();
  for (const Actor* a : c.alive) {
    if (a->destroyed) {
      const SceneObject& o = a->sceneObject();
      std::string chain;
      for (const SceneObject* p = &o; p; p = p->parent())
        chain += p->name() + (p->IsClosing() ? "[c]" : "") +
                 (p->IsMarkedForDestruction() ? "[m]" : "") + "<";
      c.Violation("an actor lived on after its OnDestroy",
                  ": " + chain + " scene " + (o.scene() ? o.scene()->name() : "none") +
                      (a->IsClosing() ? " closing" : "") +
                      (a->IsMarkedForDestruction() ? " marked" : ""));
    }
    if (a->live != a->IsLive())
      c.Violation("an actor's OnEnable/OnDisable pairing disagrees with the engine");
    if (a->IsLive() && !a->sceneObject().activeInHierarchy())
      c.Violation("a live actor on an inactive object");
  }
  uint64_t waiting = 0;
  for (const PendingLoad& l : c.loads) {
    if (*l.completions > 1) c.Violation("an asynchronous load's completed callback ran twice");
    if (l.operation->isDone()) {
      if (*l.completions == 0) c.Violation("an asynchronous load finished without its callback");
      continue;
    }
    ++waiting;
    if (c.Frame() > l.frame + 2 * waiting + 2)
      c.Violation("an asynchronous load did not finish in its turn");
  }
  std::erase_if(c.loads, [](const PendingLoad& l) { return l.operation->isDone(); });
}

struct RunResult {
  uint64_t frames = 0, operations = 0;
  uint64_t callbacks[SOURCES] = {};
  uint64_t syncLoads = 0, asyncLoads = 0, flushes = 0, controls = 0, bodies = 0;
  std::vector<std::string> violations;
  std::map<std::string, Chaos::Kind> kinds;
};

// The ground the bodies fall on: kept across loads, and never picked by the run.
void MakeGround() {
  auto* ground = SceneObject::Create("ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
  ground->KeepAcrossSceneLoads();
}

// Between frames: the driver's own edits, tween controls, sometimes an application event, a
// flush or a load; all of these run at once there.
void BetweenFrames(Chaos& c, testing::TestWorld& w) {
  c.budget = 40;
  c.teardownBudget = 60;
  c.liveAtFrameStart = c.LiveCount();
  c.physicalAtFrameStart = c.LivePhysical();
  for (int k = 0; k < 6; ++k) c.Op(nullptr);
  for (int k = 0; k < 2; ++k)
    if (c.Chance(0.4)) TweenControl(c);
  if (c.Chance(0.01)) w.world.SendApplicationPause(c.Chance(0.5));
  if (c.Chance(0.01)) Flush(c);
  if (c.Chance(0.003)) LoadNow(c, c.Chance(0.7) ? "Chaos" : "Empty");
  if (c.Chance(0.004)) LoadAsync(c, c.Chance(0.7) ? "Chaos" : "Empty");
  if (c.liveAtFrameStart < 10)
    for (int i = 0; i < 10; ++i) c.Chance(0.3) ? (void)NewPhysical(c) : (void)NewObject(c, nullptr);
}

RunResult RunChaos(uint32_t seed, int frames) {
  Chaos chaos(seed);
  g_chaos = &chaos;
  RunResult result;
  {
    WorldSettings settings = testing::TestWorld::DefaultSettings();
    settings.contentRoot = CHAOS_CONTENT_DIR;
    testing::TestWorld w(settings);
    chaos.world = &w.world;
    MakeGround();
    for (int i = 0; i < 8; ++i) NewPhysical(chaos);
    for (int i = 0; i < 30; ++i) NewObject(chaos, nullptr);
    for (int f = 0; f < frames; ++f) {
      BetweenFrames(chaos, w);
      chaos.budget = 120;
      chaos.teardownBudget = 60;
      w.Frame();
      CheckWorld(chaos);
      if (f % 32 == 0) RecallStrays(chaos);
      if (f % 64 == 0) chaos.Prune();
      w.log.Clear();
    }
    result.frames = static_cast<uint64_t>(frames);
    // The world's end tears down every scene, the kept one too; its hooks go on editing.
    chaos.budget = 100;
    chaos.teardownBudget = 200;
  }
  // The world is gone: every actor it made got its OnDestroy (checked as each was freed).
  if (!chaos.alive.empty()) chaos.Violation("actors outlived their world");
  result.operations = chaos.operations;
  for (int i = 0; i < SOURCES; ++i) result.callbacks[i] = chaos.callbacks[i];
  result.syncLoads = chaos.syncLoads;
  result.asyncLoads = chaos.asyncLoads;
  result.flushes = chaos.flushes;
  result.controls = chaos.controls;
  result.bodies = chaos.bodies;
  result.violations = chaos.violations;
  result.kinds = chaos.kinds;
  g_chaos = nullptr;
  return result;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

TEST(LifecycleChaos, SeededRunsKeepEveryContract) {
  RegisterPhysicsTypes();
  Actor::StaticType();
  const int frames = EnvInt("BRICKTOWN_CHAOS_FRAMES", 4000);
  const int seed = EnvInt("BRICKTOWN_CHAOS_SEED", 0);
  const int seeds = EnvInt("BRICKTOWN_CHAOS_SEEDS", seed ? 1 : 4);
  for (int s = 0; s < seeds; ++s) {
    const uint32_t runSeed = static_cast<uint32_t>(seed ? seed + s : 1 + s);
    RunResult r = RunChaos(runSeed, frames);
    std::string found;
    for (auto& v : r.violations) found += "\n  " + v;
    EXPECT_TRUE(r.violations.empty()) << "seed " << runSeed << ":" << found;
    std::string kinds;
    for (int i = 0; i < SOURCES; ++i)
      kinds += ", " + std::to_string(r.callbacks[i]) + " " + SOURCE_NAMES[i];
    std::printf(
        "chaos seed %u: %llu frames, %llu operations%s; %llu bodies made, %llu loads at once, "
        "%llu asynchronous, %llu flushes, %llu tween controls; %zu violations\n",
        runSeed, static_cast<unsigned long long>(r.frames),
        static_cast<unsigned long long>(r.operations), kinds.c_str(),
        static_cast<unsigned long long>(r.bodies), static_cast<unsigned long long>(r.syncLoads),
        static_cast<unsigned long long>(r.asyncLoads), static_cast<unsigned long long>(r.flushes),
        static_cast<unsigned long long>(r.controls), r.violations.size());
    for (auto& [kind, k] : r.kinds)
      std::printf("  first in frame %llu (%llu in all): %s\n",
                  static_cast<unsigned long long>(k.firstFrame),
                  static_cast<unsigned long long>(k.count), kind.c_str());
  }
}

}  // namespace
}  // namespace engine::chaos
