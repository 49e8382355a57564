/*
 * Supplies small described types that give tests a field or action of many kinds: numbers, an
 * enum, references, lists, nested structs, assets and events. Each Describe function lists what
 * reflection can see, and members left out of it hold run-time state that tests can read directly.
 * Holder ties most of them together, while Ranged and Lens add declared value ranges. The enum's
 * names are given separately at the end.
 */
#pragma once
// Small reflected types shared by the core tests.

#include "engine/core/asset.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"

namespace engine::testing {

enum class Mode { Calm = 0, Busy = 1 };

struct Pair {
  int a = 0;
  float b = 0;
  Ref<SceneObject> link;
  static void Describe(StructBuilder<Pair>& s) {
    s.Field("a", &Pair::a).Field("b", &Pair::b).Field("link", &Pair::link);
  }
};

class Settings : public Asset {
  ENGINE_TYPE(Settings, Asset)
 public:
  static void Describe(TypeBuilder<Settings>& t) {
    // Clamp is registered as the loaded hook, so a speed of -2 read from content becomes 0.
    // Assigning speed directly in code does not pass through it.
    t.Field("speed", &Settings::speed).Field("spawn", &Settings::spawn).OnLoaded(&Settings::Clamp);
  }
  float speed = 1;
  Ref<SceneObject> spawn;  // a template
  // Counts OnEnable calls and is not described.
  int enabledCount = 0;
  void Clamp() {
    if (speed < 0) speed = 0;
  }

 protected:
  void OnEnable() override { ++enabledCount; }
};

class Holder : public Behaviour {
  ENGINE_TYPE(Holder, Behaviour)
 public:
  // The three actions differ in what they take: Bump nothing, Add an int, Hide a bool. The strings
  // are the names by which content refers to the members.
  static void Describe(TypeBuilder<Holder>& t) {
    t.Field("count", &Holder::count)
        .Field("mode", &Holder::mode)
        .Field("target", &Holder::target)
        .Field("other", &Holder::other)
        .Field("targets", &Holder::targets)
        .Field("pair", &Holder::pair)
        .Field("settings", &Holder::settings)
        .Field("onFire", &Holder::onFire)
        .Field("onValue", &Holder::onValue)
        .Action("Bump", &Holder::Bump)
        .Action("Add", &Holder::Add)
        .Action("Hide", &Holder::Hide);
  }
  int count = 0;
  Mode mode = Mode::Calm;
  Ref<SceneObject> target;
  Ref<Holder> other;
  std::vector<Ref<SceneObject>> targets;
  Pair pair;
  Ref<Settings> settings;
  Event<> onFire;
  Event<int> onValue;

  int runtime = 0;  // not described: a copy starts at 0 and OnCreate fills it
  int bumps = 0;
  void Bump() { ++bumps; }
  void Add(int n) { bumps += n; }
  // The argument is inverted: Hide(true) makes the object inactive.
  void Hide(bool hidden) { sceneObject().SetActive(!hidden); }

 protected:
  // Reads count at the moment of creation: a count of 3 gives 30, and later changes to count leave
  // runtime as it was.
  void OnCreate() override { runtime = count * 10; }
};

// Fields that declare their valid range.
struct Lens {
  float angle = 60;
  static void Describe(StructBuilder<Lens>& s) { s.Field("angle", &Lens::angle).Range(1, 179); }
};

class Ranged : public Behaviour {
  ENGINE_TYPE(Ranged, Behaviour)
 public:
  static void Describe(TypeBuilder<Ranged>& t) {
    // Range applies to the field named just before it in the chain. Here it is put on a float, a
    // Vector3 and a list, while lens brings the range from its own description.
    t.Field("size", &Ranged::size).Range(0, 10).Field("extent", &Ranged::extent).Range(0, 100);
    t.Field("steps", &Ranged::steps).Range(-5, 255).Field("lens", &Ranged::lens);
  }
  float size = 1;
  Vector3 extent{1, 1, 1};
  std::vector<int> steps;
  Lens lens;
};

}  // namespace engine::testing

// Stands outside engine::testing because a specialisation must be declared in a namespace that
// encloses the template, here engine. A new Mode value needs an entry here as well.
template <>
struct engine::EnumNames<engine::testing::Mode> {
  static constexpr std::pair<const char*, engine::testing::Mode> entries[] = {
      {"Calm", engine::testing::Mode::Calm}, {"Busy", engine::testing::Mode::Busy}};
};
