// A seeded stress run of the kit over the KitDemo scene, loaded from the shipped content: random
// edits between frames and from inside the kit's own callbacks and listeners (kit_chaos.h lists
// them), with the kit's contracts checked inside those callbacks where cheap and over the whole
// scene after every frame (kit_chaos_contracts.cpp).
//
// The short run is a normal test; a long run takes its frames and seeds from the environment:
//   BRICKTOWN_CHAOS_FRAMES=100000 BRICKTOWN_CHAOS_SEED=7 BRICKTOWN_CHAOS_SEEDS=4
//   build/tests/kit/chaos/kit_chaos_tests
// Each contract found broken is said the first time it is, with the frame (the world's frame
// count, the scene's two start-up frames included); each seed then prints its frames, its
// operations by kind and by where they came from, and the contracts it found broken. Under the
// sanitizers a crash is followed by the frame it happened in and the latest operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/camera/impulse.h"
#include "engine/core/application.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_types.h"
#include "kit/employees/employee_manager.h"
#include "kit/kit.h"
#include "kit/pickables/pickable_collector_multiple_condition.h"
#include "tests/kit/chaos/kit_chaos.h"
#include "tests/testing/test_world.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace Stackyard::KitChaos {

// ---- the listeners ----

void CarrierProbe::OnEnable() {
  // Employees hired from inside a teardown carry the probe from their template: such a copy is
  // never created, it goes with the scene.
  if (g_chaos && Closing(sceneObject()))
    g_chaos->Breach("object made during a teardown was created",
                    "\"" + sceneObject().name() + "\" was enabled in a closing scene");
  inventory_ = GetComponent<Inventory::InventoryManager>();
  mover_ = GetComponent<Employees::EmployeeMover>();
  if (auto* i = inventory_.Get()) {
    i->PickableAdded.AddListener(this, &CarrierProbe::OnAdded);
    i->PickableRemoved.AddListener(this, &CarrierProbe::OnRemoved);
  }
  if (auto* m = mover_.Get()) {
    m->StartedMoving.AddListener(this, &CarrierProbe::OnStarted);
    m->StoppedMoving.AddListener(this, &CarrierProbe::OnStopped);
  }
}

void CarrierProbe::OnDisable() {
  if (auto* i = inventory_.Get()) {
    i->PickableAdded.RemoveListener(this, &CarrierProbe::OnAdded);
    i->PickableRemoved.RemoveListener(this, &CarrierProbe::OnRemoved);
  }
  if (auto* m = mover_.Get()) {
    m->StartedMoving.RemoveListener(this, &CarrierProbe::OnStarted);
    m->StoppedMoving.RemoveListener(this, &CarrierProbe::OnStopped);
  }
}

// The listeners use nothing of the probe after their operation: between frames it may have
// loaded a scene at once and freed the probe with its carrier.
void CarrierProbe::Trigger(const char* hook, double p) {
  if (!g_chaos) return;
  if (!IsLive() || Closing(sceneObject()) || !sceneObject().activeInHierarchy())
    g_chaos->Breach("trigger callback on a carrier that is not live",
                    std::string(hook) + " on \"" + sceneObject().name() + "\"" +
                        (Closing(sceneObject()) ? " (closing)" : ""));
  else if (auto* i = inventory_.Get())
    g_chaos->CheckInventory(*i);
  g_chaos->Heard(FROM_TRIGGER, p);
}
void CarrierProbe::OnTriggerEnter(engine::Collider&) {
  Trigger("OnTriggerEnter", 0.15);
}
void CarrierProbe::OnTriggerStay(engine::Collider&) {
  Trigger("OnTriggerStay", 0.003);
}
void CarrierProbe::OnTriggerExit(engine::Collider&) {
  Trigger("OnTriggerExit", 0.15);
}

void CarrierProbe::OnAdded(Pickables::PickablePoolerSO*) {
  if (!g_chaos) return;
  if (auto* i = inventory_.Get()) g_chaos->CheckInventory(*i);
  g_chaos->Heard(FROM_INVENTORY, 0.05);
}
void CarrierProbe::OnRemoved(Pickables::PickablePoolerSO*) {
  if (!g_chaos) return;
  if (auto* i = inventory_.Get()) g_chaos->CheckInventory(*i);
  g_chaos->Heard(FROM_INVENTORY, 0.05);
}
void CarrierProbe::OnStarted() {
  if (g_chaos) g_chaos->Heard(FROM_MOVER, 0.2);
}
void CarrierProbe::OnStopped() {
  if (g_chaos) g_chaos->Heard(FROM_MOVER, 0.2);
}

void Driver::OnUnlocked() {
  if (!g_chaos) return;
  g_chaos->CheckMoney();
  g_chaos->Heard(FROM_UNLOCK, 0.5);
}
void Driver::OnMoney(int32_t value) {
  if (!g_chaos) return;
  if (value < 0) g_chaos->Breach("money below zero", "money was set to " + std::to_string(value));
  g_chaos->Heard(FROM_MONEY, 0.02);
}
void Driver::OnCollected(Pickables::PickablePoolerSO*, int) {
  if (g_chaos) g_chaos->Heard(FROM_RECIPE, 0.2);
}
void Driver::OnProduced() {
  if (g_chaos) g_chaos->Heard(FROM_RECIPE, 0.3);
}

void Chaos::Attach() {
  for (auto* m : world.FindAll<Inventory::InventoryManager>())
    if (!m->GetComponent<CarrierProbe>()) m->sceneObject().AddComponent<CarrierProbe>();
  // The employee template carries one too, so every hire has it from its creation on.
  for (auto* manager : world.FindAll<Employees::EmployeeManager>())
    if (auto* t = manager->_employeeTemplate.Get(); t && !t->GetComponent<CarrierProbe>())
      t->sceneObject().AddComponent<CarrierProbe>();
  auto* d = driver ? driver->GetComponent<Driver>() : nullptr;
  if (!d) return;
  std::erase_if(listenedTo, [](const engine::Ref<engine::Object>& r) { return !r; });
  auto listened = [&](engine::Object* o) {
    for (auto& r : listenedTo)
      if (r.Get() == o) return true;
    listenedTo.push_back(o);
    return false;
  };
  for (auto* u : AllUnlockers(world))
    if (!listened(u)) u->_onUnlocked.AddListener(d, &Driver::OnUnlocked);
  for (auto* r : world.FindAll<Pickables::PickableCollectorMultipleCondition>())
    if (!listened(r)) {
      r->Collected.AddListener(d, &Driver::OnCollected);
      r->Produced.AddListener(d, &Driver::OnProduced);
    }
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
// What a crash under the sanitizers leaves behind: where the run was and what it did last.
void ReportDeath() {
  Chaos* c = g_chaos;
  if (!c) return;
  std::fprintf(stderr, "kit chaos: stopped at frame %llu after %llu operations; the latest:\n",
               static_cast<unsigned long long>(c->frame()),
               static_cast<unsigned long long>(c->operations));
  for (auto& t : c->trail) std::fprintf(stderr, "  %s\n", t.c_str());
}
#endif

struct RunResult {
  uint64_t frames = 0, operations = 0, checks = 0, errorLines = 0;
  uint64_t kinds[OP_KINDS] = {};
  uint64_t sources[SOURCES] = {};
  uint64_t heard[SOURCES] = {};
  std::vector<Found> found;
};

// The kit's "returned twice" refusals that no double return of the run asked for: the kit
// itself handed back something that was idle already.
void CountRefusals(Chaos& c, engine::testing::TestWorld& w, RunResult& r) {
  for (auto& line : w.log.Errors()) {
    ++r.errorLines;
    if (line.find("returned twice") == std::string::npos) continue;
    if (c.expectedRefusals > 0)
      --c.expectedRefusals;
    else
      c.Breach("the kit returned an idle pickable again", line);
  }
  c.expectedRefusals = 0;
  w.log.Clear();
}

RunResult RunChaos(uint32_t seed, int frames) {
  engine::WorldSettings settings = engine::testing::TestWorld::DefaultSettings();
  settings.contentRoot = KIT_CONTENT_DIR;
  settings.seedRandom = true;
  settings.seed = seed;
  RunResult result;
  const std::filesystem::path data =
      engine::testing::FreshTempDir("kit_chaos_" + std::to_string(seed));
  {
    engine::testing::TestWorld w(settings);
    engine::RegisterRenderTypes();
    engine::RegisterCameraTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterUiTypes();
    RegisterKitTypes();
    CarrierProbe::StaticType();
    Driver::StaticType();
    engine::Application::SetPersistentDataPath(data.string());
    w.world.LoadScene(SCENE);
    w.Frames(2);  // started: the navigation mesh is built

    Chaos chaos(seed, w.world);
    g_chaos = &chaos;
    engine::SceneObject* driver = engine::SceneObject::Create("Kit chaos driver");
    Driver* d = driver->AddComponent<Driver>();
    driver->KeepAcrossSceneLoads();
    chaos.driver = driver;
    chaos.money = w.world.content().LoadAsset<Save::SaveableRuntimeIntVariable>(
        "kit_demo/variables/money.asset.json");
    chaos.money->ValueChanged.AddListener(d, &Driver::OnMoney);
    chaos.money->SetRuntimeValue(40);
    chaos.Attach();
    for (int f = 0; f < frames; ++f) {
      // Between frames: the driver's own edits, now and then a save (pause) or a flush.
      chaos.RestoreTemplates(false);
      chaos.budget = 8;
      while (chaos.Chance(0.3)) chaos.Op(BETWEEN_FRAMES);
      if (chaos.Chance(0.005)) w.world.SendApplicationPause(chaos.Chance(0.5));
      if (chaos.Chance(0.01)) w.world.FlushDestroyed();
      chaos.Attach();
      chaos.budget = 40;
      w.Frame();
      chaos.Check();
      chaos.Attach();
      CountRefusals(chaos, w, result);
    }
    result.frames = static_cast<uint64_t>(frames);
    if (auto* m = chaos.money) m->ValueChanged.RemoveListener(d, &Driver::OnMoney);
    result.operations = chaos.operations;
    result.checks = chaos.checks;
    std::copy(std::begin(chaos.kinds), std::end(chaos.kinds), result.kinds);
    std::copy(std::begin(chaos.sources), std::end(chaos.sources), result.sources);
    std::copy(std::begin(chaos.heard), std::end(chaos.heard), result.heard);
    result.found = chaos.found;
    g_chaos = nullptr;  // the world's teardown is the engine chaos run's to check
  }
  std::filesystem::remove_all(data);
  return result;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

TEST(KitChaos, SeededRunsOverKitDemoKeepEveryContract) {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(&ReportDeath);
#endif
  const int frames = EnvInt("BRICKTOWN_CHAOS_FRAMES", 2000);
  const int seed = EnvInt("BRICKTOWN_CHAOS_SEED", 0);
  const int seeds = EnvInt("BRICKTOWN_CHAOS_SEEDS", seed ? 1 : 4);
  for (int s = 0; s < seeds; ++s) {
    const uint32_t runSeed = static_cast<uint32_t>(seed ? seed + s : 1 + s);
    RunResult r = RunChaos(runSeed, frames);
    std::string kinds, from, heard, found;
    for (int i = 0; i < OP_KINDS; ++i)
      kinds += (i ? ", " : "") + std::to_string(r.kinds[i]) + " " + OP_NAMES[i];
    for (int i = 0; i < SOURCES; ++i) {
      from += (i ? ", " : "") + std::to_string(r.sources[i]) + " " + SOURCE_NAMES[i];
      heard += (i ? ", " : "") + std::to_string(r.heard[i]) + " " + SOURCE_NAMES[i];
    }
    for (auto& f : r.found)
      found += "\n  " + f.kind + ": first at frame " + std::to_string(f.frame) + " (" +
               std::to_string(f.count) + " times): " + f.detail;
    std::printf(
        "kit chaos seed %u: %llu frames, %llu operations, %llu checks, %llu error lines\n"
        "  operations: %s\n  made from: %s\n  callbacks heard: %s\n  %zu contracts broken%s\n",
        runSeed, static_cast<unsigned long long>(r.frames),
        static_cast<unsigned long long>(r.operations), static_cast<unsigned long long>(r.checks),
        static_cast<unsigned long long>(r.errorLines), kinds.c_str(), from.c_str(), heard.c_str(),
        r.found.size(), found.c_str());
    EXPECT_TRUE(r.found.empty()) << "seed " << runSeed << ":" << found;
  }
}

}  // namespace
}  // namespace Stackyard::KitChaos
