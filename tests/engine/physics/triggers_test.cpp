#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// Records trigger callbacks as "object:Enter(other)".
class TriggerProbe : public Behaviour {
  ENGINE_TYPE(TriggerProbe, Behaviour)
 public:
  static std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
  }
  void OnTriggerEnter(Collider& c) override { Record("Enter", c); }
  void OnTriggerStay(Collider& c) override { Record("Stay", c); }
  void OnTriggerExit(Collider& c) override { Record("Exit", c); }

 private:
  void Record(const char* what, Collider& c) {
    Trace().push_back(sceneObject().name() + ":" + what + "(" + c.sceneObject().name() + ")");
  }
};

// One physics step per call, so every step's callbacks can be checked.
std::vector<std::string> Step(PhysicsScene& s) {
  TriggerProbe::Trace().clear();
  s.world.Step(0.02f);
  return TriggerProbe::Trace();
}

using Trace = std::vector<std::string>;

struct TriggerScene : PhysicsScene {
  BoxCollider* zone;
  RigidBody* box;
  TriggerScene() {
    zone = TriggerBox({0, 0, 0}, {2, 2, 2}, "Zone");
    zone->sceneObject().AddComponent<TriggerProbe>();
    box = DynamicBox({5, 0, 0}, {0.5f, 0.5f, 0.5f}, "Box");
    box->SetKinematic(true);
    box->sceneObject().AddComponent<TriggerProbe>();
  }
};

TEST(Triggers, EnterStayEveryStepThenExitToBothObjects) {
  TriggerScene s;
  EXPECT_EQ(Step(s), Trace{});
  s.box->transform().SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Box:Enter(Zone)"}));
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Box)", "Box:Stay(Zone)"}));
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Box)", "Box:Stay(Zone)"}));
  s.box->transform().SetPosition({5, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Exit(Box)", "Box:Exit(Zone)"}));
  EXPECT_EQ(Step(s), Trace{});
  EXPECT_EQ(s.physics().triggerPairCount(), 0u);
}

TEST(Triggers, DisablingOrDeactivatingOrDestroyingSendsExit) {
  TriggerScene s;
  s.box->transform().SetPosition({0.5f, 0, 0});
  Step(s);
  // The collider is switched off: both objects are still there and both hear of it.
  TriggerProbe::Trace().clear();
  s.box->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(TriggerProbe::Trace(), (Trace{"Zone:Exit(Box)", "Box:Exit(Zone)"}));
  EXPECT_EQ(Step(s), Trace{});
  s.box->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Box:Enter(Zone)"}));
  // The object goes inactive: only the zone hears.
  TriggerProbe::Trace().clear();
  s.box->sceneObject().SetActive(false);
  EXPECT_EQ(TriggerProbe::Trace(), (Trace{"Zone:Exit(Box)"}));
  s.box->sceneObject().SetActive(true);
  Step(s);
  // Destroyed: the exit comes with the destruction at the end of the frame.
  Destroy(&s.box->sceneObject());
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Box)", "Box:Stay(Zone)", "Zone:Exit(Box)"}));
  EXPECT_EQ(Step(s), Trace{});
  // The trigger itself destroyed while something is inside: the other side hears.
  RigidBody* other = s.DynamicBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}, "Other");
  other->SetKinematic(true);
  other->sceneObject().AddComponent<TriggerProbe>();
  Step(s);
  Destroy(&s.zone->sceneObject());
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Other)", "Other:Stay(Zone)", "Other:Exit(Zone)"}));
}

TEST(Triggers, StaticCollidersAndOtherTriggersAndFilteredLayersDoNotPair) {
  TriggerScene s;
  s.StaticBox({0, 0, 0}, {1, 1, 1}, "Pillar")->AddComponent<TriggerProbe>();
  s.TriggerBox({0.5f, 0, 0}, {1, 1, 1}, "Zone2")->sceneObject().AddComponent<TriggerProbe>();
  EXPECT_EQ(Step(s), Trace{});
  s.physics().SetLayersCollide(0, 7, false);
  s.box->sceneObject().SetLayer(7);
  s.box->transform().SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Step(s), Trace{});
  s.physics().SetLayersCollide(0, 7, true);
  EXPECT_EQ(Step(s),
            (Trace{"Zone:Enter(Box)", "Box:Enter(Zone)", "Zone2:Enter(Box)", "Box:Enter(Zone2)"}));
}

// A listener that switches the thing it hears about off while the step's callbacks go out.
class Deactivator : public Behaviour {
  ENGINE_TYPE(Deactivator, Behaviour)
 public:
  void OnTriggerEnter(Collider& c) override { c.sceneObject().SetActive(false); }
};

TEST(Triggers, CallbacksMayDeactivateWhatTheyHearAbout) {
  TriggerScene s;
  s.zone->sceneObject().AddComponent<Deactivator>();
  s.box->transform().SetPosition({0.5f, 0, 0});
  // The zone's probe hears the enter, the deactivator switches the box off, the zone hears
  // the exit at once, and the box's own enter is not delivered any more.
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Zone:Exit(Box)"}));
  EXPECT_EQ(Step(s), Trace{});
  EXPECT_TRUE(s.log.Errors().empty());
}

TEST(Triggers, ATriggerOnABodyRidesWithItAndTellsTheBodysObject) {
  PhysicsScene s;
  s.Ground(0);
  auto* player = s.Object("Player");
  player->transform().SetPosition({-3, 1.0f, 0});
  auto* body = player->AddComponent<RigidBody>();
  body->SetKinematic(true);
  player->AddComponent<TriggerProbe>();
  auto* reach = s.Object("Reach", player);
  auto* sensor = reach->AddComponent<SphereCollider>();
  sensor->SetTrigger(true);
  EXPECT_EQ(sensor->attachedBody(), body);
  s.DynamicBox({0, 0.5f, 0}, {1, 1, 1}, "Crate");
  EXPECT_EQ(Step(s), Trace{});
  std::vector<Trace> steps;
  for (int i = 0; i < 4; ++i) {
    body->MovePosition(body->position() + Vector3{0.8f, 0, 0});
    steps.push_back(Step(s));
  }
  // The sphere reaches the crate in the third step.
  EXPECT_EQ(steps, (std::vector<Trace>{{}, {}, {"Player:Enter(Crate)"}, {"Player:Stay(Crate)"}}));
}

// A zone whose callbacks run a script given by the test.
class ZoneScript : public Behaviour {
  ENGINE_TYPE(ZoneScript, Behaviour)
 public:
  std::function<void(const char*, Collider&)> script;
  void OnTriggerEnter(Collider& c) override { script("Enter", c); }
  void OnTriggerStay(Collider& c) override { script("Stay", c); }
  void OnTriggerExit(Collider& c) override { script("Exit", c); }
};

// Two boxes enter in one step and the first one's enter switches the second off before its
// own enter went out: the second's contact ends unheard, on both sides.
TEST(Triggers, APairEndedByAnEarlierCallbackOfTheSameStepIsNeverHeard) {
  TriggerScene s;
  RigidBody* late = s.DynamicBox({5, 0, 0}, {0.5f, 0.5f, 0.5f}, "Late");
  late->SetKinematic(true);
  late->sceneObject().AddComponent<TriggerProbe>();
  auto* lateCollider = late->GetComponent<BoxCollider>();
  s.zone->sceneObject().AddComponent<ZoneScript>()->script = [&](const char* what, Collider& c) {
    if (std::string(what) == "Enter" && &c.sceneObject() == &s.box->sceneObject())
      lateCollider->SetEnabled(false);
  };
  s.box->transform().SetPosition({0.5f, 0, 0});
  late->transform().SetPosition({-0.5f, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Box:Enter(Zone)"}));
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Box)", "Box:Stay(Zone)"}));
  EXPECT_EQ(s.physics().triggerPairCount(), 1u);
}

// A stay whose pair an earlier callback ended (here: switched off and on again) is dropped;
// the contact that is found again enters afresh in the next step.
TEST(Triggers, NoStayGoesOutAfterItsPairsExit) {
  TriggerScene s;
  RigidBody* late = s.DynamicBox({-0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, "Late");
  late->SetKinematic(true);
  late->sceneObject().AddComponent<TriggerProbe>();
  auto* lateCollider = late->GetComponent<BoxCollider>();
  s.box->transform().SetPosition({0.5f, 0, 0});
  Step(s);
  bool flick = true;
  s.zone->sceneObject().AddComponent<ZoneScript>()->script = [&](const char* what, Collider& c) {
    if (flick && std::string(what) == "Stay" && &c.sceneObject() == &s.box->sceneObject()) {
      flick = false;
      lateCollider->SetEnabled(false);
      lateCollider->SetEnabled(true);
    }
  };
  EXPECT_EQ(Step(s),
            (Trace{"Zone:Stay(Box)", "Zone:Exit(Late)", "Late:Exit(Zone)", "Box:Stay(Zone)"}));
  EXPECT_EQ(Step(s),
            (Trace{"Zone:Enter(Late)", "Late:Enter(Zone)", "Zone:Stay(Box)", "Box:Stay(Zone)"}));
}

// Physics components added to an object while it is torn down never join the world, so its
// freeing has nothing to take out.
class AddsPhysicsOnDestroy : public Behaviour {
  ENGINE_TYPE(AddsPhysicsOnDestroy, Behaviour)
 protected:
  void OnDestroy() override {
    sceneObject().AddComponent<RigidBody>();
    sceneObject().AddComponent<BoxCollider>()->SetTrigger(true);
    sceneObject().AddComponent<SphereCollider>();
  }
};

TEST(Triggers, BodiesAndCollidersAddedInOnDestroyNeverJoin) {
  TriggerScene s;
  auto* o = s.Object("Dying");
  o->transform().SetPosition({0.2f, 0, 0});
  o->AddComponent<AddsPhysicsOnDestroy>();
  Step(s);
  size_t colliders = s.physics().colliderCount(), bodies = s.physics().bodyCount();
  Destroy(o);
  Step(s);
  Step(s);
  EXPECT_EQ(s.physics().colliderCount(), colliders);
  EXPECT_EQ(s.physics().bodyCount(), bodies);
}

// The exit that a teardown sends out may try to add to, or take from, the object going away.
TEST(Triggers, AnExitDuringATeardownCannotKeepAnythingOfItAlive) {
  TriggerScene s;
  auto* hat = s.Object("Hat", &s.box->sceneObject());
  hat->AddComponent<Probe>();
  Ref<SceneObject> hatRef = hat;
  s.box->transform().SetPosition({0.5f, 0, 0});
  Step(s);
  s.zone->sceneObject().AddComponent<ZoneScript>()->script = [&](const char* what, Collider& c) {
    if (std::string(what) != "Exit") return;
    SceneObject& leaving = c.sceneObject();
    if (leaving.childCount() > 0) leaving.child(0)->SetParent(nullptr);
    SceneObject::Create("Cap", &leaving)->AddComponent<Probe>();
    leaving.AddComponent<SphereCollider>()->SetTrigger(true);
  };
  Probe::Trace().clear();
  Destroy(&s.box->sceneObject());
  Step(s);
  Trace hooks;
  for (auto& line : Probe::Trace())
    if (!line.ends_with("Update")) hooks.push_back(line);
  EXPECT_EQ(hooks, (Trace{"Hat:OnDisable", "Hat:OnDestroy"}));
  EXPECT_FALSE(hatRef);
  EXPECT_EQ(s.physics().colliderCount(), 1u);
  EXPECT_EQ(s.physics().triggerPairCount(), 0u);
}

// A family whose two children touch: a zone and a box. A visitor outside the family stands in
// the zone, and the box stands in a gate outside it too.
struct Family : PhysicsScene {
  SceneObject* family;
  SceneObject* visitor;
  SceneObject* gate;
  explicit Family(bool zoneFirst) : PhysicsScene(WithEmptyScene()) {
    family = Object("Family");
    BoxCollider* zone = TriggerBox({0, 0, 0}, {2, 2, 2}, "Zone");
    RigidBody* box = DynamicBox({0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, "Box");
    zone->sceneObject().SetParent(family);
    box->sceneObject().SetParent(family);
    if (!zoneFirst) box->sceneObject().SetAsFirstSibling();
    RigidBody* v = DynamicBox({-0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, "Visitor");
    gate = &TriggerBox({0.9f, 0, 0}, {0.5f, 0.5f, 0.5f}, "Gate")->sceneObject();
    visitor = &v->sceneObject();
    for (RigidBody* b : {box, v}) b->SetKinematic(true);
    for (SceneObject* o : {&zone->sceneObject(), &box->sceneObject(), visitor, gate})
      o->AddComponent<TriggerProbe>();
  }
  static WorldSettings WithEmptyScene() {
    WorldSettings settings = DefaultSettings();
    settings.contentRoot = TEST_CONTENT_DIR;
    return settings;
  }
};

// Sorted: the order in which objects leaving together are heard follows their order, which the
// cases vary.
Trace Sorted(Trace t) {
  std::sort(t.begin(), t.end());
  return t;
}

// Objects closing together (destroyed, unloaded) or switched off together hear no exits of their
// own pairs, whichever of them leaves the world first; a partner that stays hears its exit.
TEST(Triggers, ObjectsGoingAwayTogetherHearNothingWhileTheirPartnersHearTheExits) {
  struct Case {
    const char* name;
    std::function<void(Family&)> leave;
    Trace heard;
  } cases[] = {
      {"parent destroyed",
       [](Family& s) {
         Destroy(s.family);
         s.world.FlushDestroyed();
       },
       {"Gate:Exit(Box)", "Visitor:Exit(Zone)"}},
      {"parent deactivated",
       [](Family& s) { s.family->SetActive(false); },
       {"Gate:Exit(Box)", "Visitor:Exit(Zone)"}},
      {"scene unloaded, the partners kept",
       [](Family& s) {
         s.visitor->KeepAcrossSceneLoads();
         s.gate->KeepAcrossSceneLoads();
         s.world.LoadScene("Empty");
       },
       {"Gate:Exit(Box)", "Visitor:Exit(Zone)"}},
      // The partners are later roots of the same scene: it is closing, they go with it.
      {"scene unloaded", [](Family& s) { s.world.LoadScene("Empty"); }, {}},
  };
  for (const Case& c : cases)
    for (bool zoneFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (zoneFirst ? ", zone first" : ", box first"));
      Family s(zoneFirst);
      EXPECT_EQ(Sorted(Step(s)),
                (Trace{"Box:Enter(Gate)", "Box:Enter(Zone)", "Gate:Enter(Box)",
                       "Visitor:Enter(Zone)", "Zone:Enter(Box)", "Zone:Enter(Visitor)"}));
      TriggerProbe::Trace().clear();
      c.leave(s);
      EXPECT_EQ(Sorted(TriggerProbe::Trace()), c.heard);
      EXPECT_EQ(s.physics().triggerPairCount(), 0u);
      EXPECT_TRUE(s.log.Errors().empty());
    }
}

// Switches the family back on from its OnDisable, once: a deactivation undone before it
// reached the later children.
class Reviver : public Behaviour {
  ENGINE_TYPE(Reviver, Behaviour)
 public:
  SceneObject* family = nullptr;
  void OnDisable() override {
    if (SceneObject* f = std::exchange(family, nullptr)) f->SetActive(true);
  }
};

Trace Of(const Trace& t, const std::string& object) {
  Trace mine;
  for (const std::string& e : t)
    if (e.rfind(object + ":", 0) == 0) mine.push_back(e);
  return mine;
}

// The first child's collider leaves as the parent goes inactive, and the first child switches
// the parent on again before the deactivation reaches the second: that one stayed live for the
// whole contact, so it hears the pair's Exit (once its object is active again, before the next
// contact of the same colliders enters), and only then the new Enter.
TEST(Triggers, ABehaviourWhoseSwitchingOffIsUndoneHearsTheExitsItMissed) {
  struct Case {
    bool zoneFirst;
    const char* stays;
    Trace atOnce, staysHears;
  } cases[] = {
      {true,
       "Box",
       {"Visitor:Exit(Zone)"},
       {"Box:Exit(Zone)", "Box:Enter(Zone)", "Box:Stay(Gate)"}},
      {false,
       "Zone",
       {"Gate:Exit(Box)"},
       {"Zone:Exit(Box)", "Zone:Enter(Box)", "Zone:Stay(Visitor)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stays);
    Family s(c.zoneFirst);
    Step(s);
    SceneObject* first = s.family->children()[0].get();
    first->AddComponent<Reviver>()->family = s.family;
    TriggerProbe::Trace().clear();
    s.family->SetActive(false);
    EXPECT_TRUE(s.family->activeInHierarchy());
    EXPECT_EQ(TriggerProbe::Trace(), c.atOnce);
    EXPECT_EQ(Of(Step(s), c.stays), c.staysHears);
    EXPECT_EQ(Of(Step(s), c.stays).size(), 2u);  // Stays only, for both pairs
    EXPECT_TRUE(s.log.Errors().empty());
  }
}

// The body's object hears for the colliders below it, and so hears their exits when they leave
// while it stays.
TEST(Triggers, ABodysObjectHearsTheExitOfAChildColliderThatLeaves) {
  const std::pair<const char*, std::function<void(SceneObject&)>> leaves[] = {
      {"collider disabled",
       [](SceneObject& o) { o.GetComponent<SphereCollider>()->SetEnabled(false); }},
      {"child deactivated", [](SceneObject& o) { o.SetActive(false); }},
      {"child destroyed",
       [](SceneObject& o) {
         Destroy(&o);
         World::Get().FlushDestroyed();
       }},
  };
  for (const auto& [name, leave] : leaves) {
    SCOPED_TRACE(name);
    PhysicsScene s;
    auto* player = s.Object("Player");
    player->AddComponent<RigidBody>()->SetKinematic(true);
    player->AddComponent<TriggerProbe>();
    auto* reach = s.Object("Reach", player);
    reach->AddComponent<SphereCollider>()->SetTrigger(true);
    RigidBody* crate = s.DynamicBox({0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, "Crate");
    crate->SetKinematic(true);
    crate->sceneObject().AddComponent<TriggerProbe>();
    EXPECT_EQ(Sorted(Step(s)), (Trace{"Crate:Enter(Reach)", "Player:Enter(Crate)"}));
    TriggerProbe::Trace().clear();
    leave(*reach);
    EXPECT_EQ(Sorted(TriggerProbe::Trace()), (Trace{"Crate:Exit(Reach)", "Player:Exit(Crate)"}));
  }
}

// A behaviour that ends the pair it hears about (switching the other collider off) ends it for
// the behaviours after it too: on its own object and on its body's object, they hear neither that
// call nor, for an Enter, the Exit, which goes only to those that heard the Enter.
TEST(Triggers, ABehaviourThatEndsAPairEndsItForTheBehavioursAfterIt) {
  struct Case {
    const char* name;
    const char* endsOn;
    bool onABodysChild;  // the script on a child collider of a body whose object has the probe
    Trace first, second;
  } cases[] = {
      {"in an Enter", "Enter", false, {"Script:Enter(Box)", "Script:Exit(Box)"}, {}},
      {"in a Stay",
       "Stay",
       false,
       {"Script:Enter(Box)", "Zone:Enter(Box)", "Box:Enter(Zone)"},
       {"Script:Stay(Box)", "Script:Exit(Box)", "Zone:Exit(Box)", "Box:Exit(Zone)"}},
      {"in an Enter, on a body's child",
       "Enter",
       true,
       {"Script:Enter(Box)", "Script:Exit(Box)"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene s;
    SceneObject* zone = &s.TriggerBox({0, 0, 0}, {2, 2, 2}, "Zone")->sceneObject();
    SceneObject* listener = zone;
    if (c.onABodysChild) {
      listener = s.Object("Player");
      listener->AddComponent<RigidBody>()->SetKinematic(true);
      zone->SetParent(listener);
    }
    zone->AddComponent<ZoneScript>()->script = [&c](const char* what, Collider& other) {
      TriggerProbe::Trace().push_back(std::string("Script:") + what + "(" +
                                      other.sceneObject().name() + ")");
      if (std::string(what) == c.endsOn) other.SetEnabled(false);
    };
    listener->AddComponent<TriggerProbe>();
    RigidBody* box = s.DynamicBox({0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, "Box");
    box->SetKinematic(true);
    box->sceneObject().AddComponent<TriggerProbe>();
    EXPECT_EQ(Step(s), c.first);
    EXPECT_EQ(Step(s), c.second);
    EXPECT_EQ(s.physics().triggerPairCount(), 0u);
  }
}

// A pair is heard by the objects that heard it begin, however the collider's body changes while
// it lasts: a body added above the zone, the zone moved under a body, or the body above a
// collider taken away.
TEST(Triggers, WhoHearsAPairIsSetWhenItBegins) {
  TriggerScene s;
  auto* holder = s.Object("Holder");
  holder->AddComponent<TriggerProbe>();
  s.zone->sceneObject().SetParent(holder);
  s.box->transform().SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Box:Enter(Zone)"}));
  holder->AddComponent<RigidBody>()->SetKinematic(true);
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Box)", "Box:Stay(Zone)"}));
  s.box->transform().SetPosition({5, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Exit(Box)", "Box:Exit(Zone)"}));
  // A contact that begins now is the body's too.
  s.box->transform().SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Holder:Enter(Box)", "Box:Enter(Zone)"}));
  // The body goes while the pair lasts: the holder hears its end.
  Destroy(holder->GetComponent<RigidBody>());
  s.world.FlushDestroyed();
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Box)", "Holder:Stay(Box)", "Box:Stay(Zone)"}));
  s.box->transform().SetPosition({5, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Exit(Box)", "Holder:Exit(Box)", "Box:Exit(Zone)"}));

  // A static zone moved under a body in mid-contact: the body's object hears nothing of it.
  auto* carrier = s.Object("Carrier");
  carrier->AddComponent<RigidBody>()->SetKinematic(true);
  carrier->AddComponent<TriggerProbe>();
  s.zone->sceneObject().SetParent(nullptr);
  s.box->transform().SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Enter(Box)", "Box:Enter(Zone)"}));
  s.zone->sceneObject().SetParent(carrier);
  EXPECT_EQ(Step(s), (Trace{"Zone:Stay(Box)", "Box:Stay(Zone)"}));
  s.box->transform().SetPosition({5, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Exit(Box)", "Box:Exit(Zone)"}));
}

// Callbacks follow pairs of colliders: a box of two parts in a zone is two pairs, each heard
// whole by the objects on both sides, and a behaviour added mid-contact hears what is left of
// them.
TEST(Triggers, BehavioursHearEachPairOfCollidersFromWhenTheyAreLive) {
  TriggerScene s;
  s.box->sceneObject().AddComponent<SphereCollider>()->SetCenter({-1, 0, 0});
  s.box->transform().SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Step(s),
            (Trace{"Zone:Enter(Box)", "Box:Enter(Zone)", "Zone:Enter(Box)", "Box:Enter(Zone)"}));
  s.zone->sceneObject().AddComponent<ZoneScript>()->script = [](const char* what, Collider& c) {
    TriggerProbe::Trace().push_back(std::string("Late:") + what + "(" + c.sceneObject().name() +
                                    ")");
  };
  // The box's part leaves, the sphere stays inside.
  s.box->transform().SetPosition({1.5f, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Exit(Box)", "Late:Exit(Box)", "Box:Exit(Zone)", "Zone:Stay(Box)",
                            "Late:Stay(Box)", "Box:Stay(Zone)"}));
  s.box->transform().SetPosition({5, 0, 0});
  EXPECT_EQ(Step(s), (Trace{"Zone:Exit(Box)", "Late:Exit(Box)", "Box:Exit(Zone)"}));
}

}  // namespace
}  // namespace engine::testing
