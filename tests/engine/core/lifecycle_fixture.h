#pragma once
// The lifecycle tests' shared pieces: a probe whose hooks run scripts, checks of a trace's hook
// pairing, and a fixture that clears the trace between tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/testing/test_world.h"

namespace engine::testing {

using Trace = std::vector<std::string>;

// A probe whose hooks also run a script given by the test.
class Scripted : public Probe {
  ENGINE_TYPE(Scripted, Probe)
 public:
  // Run by every Scripted as it is made, so a test can script those that content or a copy
  // makes. The fixture clears it.
  static std::function<void(Scripted&)>& Setup() {
    static std::function<void(Scripted&)> setup;
    return setup;
  }
  Scripted() {
    if (Setup()) Setup()(*this);
  }
  std::function<void(Scripted&)> onCreate, onEnable, onDisable, onDestroy, onPause;
  int ticks = 0;
  void Note(const char* what) { Record(what); }  // a line of the trace, "name:what"

  Task Loop() {
    for (;;) {
      ++ticks;
      Record("Tick");
      co_await Wait::NextFrame();
    }
  }

 protected:
  void OnCreate() override { Run("OnCreate", onCreate); }
  void OnEnable() override { Run("OnEnable", onEnable); }
  void OnDisable() override { Run("OnDisable", onDisable); }
  void OnDestroy() override { Run("OnDestroy", onDestroy); }
  void OnApplicationPause(bool p) override { Run(p ? "Pause" : "Resume", onPause); }
  void Update() override {}
  void LateUpdate() override {}
  void PhysicsUpdate() override {}

 private:
  void Run(const char* hook, const std::function<void(Scripted&)>& script) {
    Record(hook);
    if (script) script(*this);
  }
};

// Every OnCreate is followed by exactly one OnDestroy, OnEnable and OnDisable alternate between
// them, and nothing follows OnDestroy. Returns the first breach, or "" when there is none.
inline std::string PairingBreach(const Trace& trace) {
  struct State {
    bool created = false, live = false, destroyed = false;
  };
  std::map<std::string, State> states;
  for (const auto& line : trace) {
    auto colon = line.rfind(':');
    std::string who = line.substr(0, colon), hook = line.substr(colon + 1);
    State& s = states[who];
    if (s.destroyed) return line + " after OnDestroy";
    if (hook != "OnCreate" && hook != "OnEnable" && hook != "OnDisable" && hook != "OnDestroy") {
      if (!s.created) return line + " before OnCreate";
      continue;
    }
    if (hook == "OnCreate") {
      if (s.created) return line + " twice";
      s.created = true;
    } else if (!s.created) {
      return line + " before OnCreate";
    } else if (hook == "OnEnable") {
      if (s.live) return line + " while live";
      s.live = true;
    } else if (hook == "OnDisable") {
      if (!s.live) return line + " while not live";
      s.live = false;
    } else if (hook == "OnDestroy") {
      if (s.live) return line + " while live";
      s.destroyed = true;
    }
  }
  return "";
}

inline std::string Unfinished(const Trace& trace) {
  std::map<std::string, int> open;
  for (const auto& line : trace) {
    auto colon = line.rfind(':');
    std::string who = line.substr(0, colon), hook = line.substr(colon + 1);
    if (hook == "OnCreate") ++open[who];
    if (hook == "OnDestroy") --open[who];
  }
  for (auto& [who, n] : open)
    if (n != 0) return who + " created without OnDestroy";
  return "";
}

inline WorldSettings WithTestContent() {
  WorldSettings s = TestWorld::DefaultSettings();
  s.contentRoot = TEST_CONTENT_DIR;
  return s;
}

class LifecycleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Probe::Trace().clear();
    Scripted::Setup() = nullptr;
  }
  void TearDown() override { Scripted::Setup() = nullptr; }
  static Trace Take() {
    Trace t = Probe::Trace();
    Probe::Trace().clear();
    return t;
  }
  // The trace without the per-frame hooks.
  static Trace Hooks(const Trace& t) {
    Trace out;
    for (auto& l : t)
      if (!l.ends_with("Update")) out.push_back(l);
    return out;
  }
  static bool Has(const Trace& t, const std::string& line) {
    return std::find(t.begin(), t.end(), line) != t.end();
  }
};

}  // namespace engine::testing
