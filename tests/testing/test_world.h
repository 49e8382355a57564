#pragma once
// A world for tests: fixed 1/60 s frames, a seeded random generator and captured log lines.
//
//   TestWorld world;
//   auto* o = world.Object("Player");
//   auto* probe = o->AddComponent<Probe>();
//   world.Frames(3);
//   EXPECT_EQ(world.log.Errors().size(), 0u);

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::testing {

// An empty folder of the running test's own, named for the prefix, the test and the process, so
// tests that run side by side (ctest -j, or two checkouts on one machine) never share one.
std::filesystem::path FreshTempDir(const std::string& prefix);

class TestWorld {
 public:
  explicit TestWorld(WorldSettings settings = DefaultSettings());
  static WorldSettings DefaultSettings();

  SceneObject* Object(std::string name = "Object", SceneObject* parent = nullptr) {
    return SceneObject::Create(std::move(name), parent);
  }
  // An object in the template store: never created, enabled or updated itself; Instantiate
  // copies it (active, as a template loaded from content would be).
  SceneObject* Template(std::string name = "Template") {
    auto o = SceneObject::NewDetached(std::move(name));
    SceneObject* raw = o.get();
    world.templateStore().AdoptRoot(std::move(o));
    return raw;
  }
  void Frame() { world.Step(); }
  void Frames(int n) { world.StepFrames(n); }
  void Seconds(float s) { world.StepSeconds(s); }
  float time() const { return static_cast<float>(const_cast<World&>(world).clock().gameTime); }

  LogCapture log;  // declared first: it outlives the world, so teardown lines are captured too
  World world;
};

// Records lifecycle callbacks into a shared trace as "name:Hook".
class Probe : public Behaviour {
  ENGINE_TYPE(Probe, Behaviour)
 public:
  static void Describe(TypeBuilder<Probe>& t) { t.Field("label", &Probe::label); }
  static std::vector<std::string>& Trace();
  std::string label;

 protected:
  void Record(const char* hook) {
    Trace().push_back((label.empty() ? sceneObject().name() : label) + ":" + hook);
  }
  void OnCreate() override { Record("OnCreate"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }
  void PhysicsUpdate() override { Record("PhysicsUpdate"); }
  void Update() override { Record("Update"); }
  void LateUpdate() override { Record("LateUpdate"); }
  void OnApplicationPause(bool p) override { Record(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Record("Quit"); }
};

}  // namespace engine::testing
