// The camera registry (cuts, blends, names, unknown names) and the camera shakes.
#include "foundation/base/camera/camera_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/camera/camera.h"
#include "engine/camera/camera_driver.h"
#include "engine/camera/impulse.h"
#include "foundation/base/camera/camera_shake.h"
#include "foundation/foundation.h"
#include "tests/testing/test_world.h"

namespace Kavel::Base {
namespace {

using engine::VirtualCamera;
using engine::testing::TestWorld;
using Events::CameraTransitionEvent;
using Lines = std::vector<std::string>;
using Transition = CameraTransitionEvent::Transition;

CameraTransitionEvent To(std::string camera, Transition transition) {
  CameraTransitionEvent e;
  e.camera = std::move(camera);
  e.transition = transition;
  return e;
}

engine::WorldSettings WithContent() {
  auto s = TestWorld::DefaultSettings();
  s.contentRoot = FOUNDATION_TEST_CONTENT_DIR;
  return s;
}

// The scene "CameraRig": a driver (linear blends of 1 s) on "Main Camera", and a registry whose
// children are IngameCam (x 0, with an inactive grandchild camera "Nested"), Notes (no camera),
// IngameCamFar (x 10, active in the file) and Spare (an inactive camera).
class CameraSystemTest : public ::testing::Test {
 protected:
  CameraSystemTest() {
    RegisterFoundationTypes();
    engine::RegisterCameraTypes();
    w.world.LoadScene("CameraRig");
    system = w.world.FindFirst<CameraSystem>();
    driver = w.world.FindFirst<engine::CameraDriver>();
    engine::SceneObject& rig = system->sceneObject();
    near = rig.Find("IngameCam")->GetComponent<VirtualCamera>();
    nested = rig.Find("IngameCam/Nested")->GetComponent<VirtualCamera>();
    far = rig.Find("IngameCamFar")->GetComponent<VirtualCamera>();
    spare = rig.Find("Spare")->GetComponent<VirtualCamera>();
  }

  // Which registered cameras are switched on, as "IngameCam,IngameCamFar,…".
  std::string SwitchedOn() const {
    std::string on;
    for (auto& c : system->cameras)
      if (c->sceneObject().activeSelf()) on += (on.empty() ? "" : ",") + c->sceneObject().name();
    return on;
  }
  float shownX() const { return driver->transform().position().x; }

  TestWorld w{WithContent()};
  CameraSystem* system = nullptr;
  engine::CameraDriver* driver = nullptr;
  VirtualCamera *near = nullptr, *nested = nullptr, *far = nullptr, *spare = nullptr;
};

TEST_F(CameraSystemTest, CreationRegistersDirectChildCamerasAndCutsToTheFirst) {
  ASSERT_EQ(system->cameras.size(), 3u);  // Notes has no camera, Nested is no direct child
  EXPECT_EQ(system->cameras[0], near);
  EXPECT_EQ(system->cameras[1], far);
  EXPECT_EQ(system->cameras[2], spare);  // inactive children count
  EXPECT_EQ(SwitchedOn(), "IngameCam");
  // The driver came first in the scene, so the cut reached it in the creation step already.
  EXPECT_EQ(driver->LiveCamera(), near);
  EXPECT_FALSE(driver->IsBlending());
  EXPECT_FALSE(near->previousStateValid());
  EXPECT_EQ(system->GetCurrentCameraName(), "IngameCam");
  w.Frame();
  EXPECT_EQ(shownX(), 0);
  EXPECT_TRUE(w.log.entries().empty());
}

TEST_F(CameraSystemTest, BlendLetsTheDriverBlendAndCutShowsAtOnce) {
  w.Frame();
  system->StartTransition(To("IngameCamFar", Transition::Blend));
  EXPECT_EQ(SwitchedOn(), "IngameCamFar");
  EXPECT_EQ(system->GetCurrentCameraName(), "IngameCam");  // the driver switches in LateUpdate
  w.Seconds(0.5f);
  EXPECT_EQ(system->GetCurrentCameraName(), "IngameCamFar");
  EXPECT_TRUE(driver->IsBlending());
  EXPECT_NEAR(shownX(), 5, 0.2f);

  // Cut back in the middle of the blend: shown at once, with no blend left and no damping.
  system->StartTransition(To("IngameCam", Transition::Cut));
  EXPECT_EQ(SwitchedOn(), "IngameCam");
  EXPECT_EQ(system->GetCurrentCameraName(), "IngameCam");
  EXPECT_FALSE(driver->IsBlending());
  EXPECT_EQ(shownX(), 0);
  EXPECT_FALSE(near->previousStateValid());
  w.Frame();
  EXPECT_EQ(shownX(), 0);

  system->BlendTo("Spare");  // an inactive registered camera is switched on too
  w.Seconds(1.1f);
  EXPECT_EQ(system->GetCurrentCameraName(), "Spare");
  EXPECT_TRUE(w.log.entries().empty());
}

TEST_F(CameraSystemTest, NamesItDoesNotHoldWarnOnceAndChangeNothing) {
  w.Frame();
  w.Object("Late", &system->sceneObject())->AddComponent<VirtualCamera>();  // after creation
  const std::function<void()> calls[] = {
      [&] { system->StartTransition(To("Nope", Transition::Cut)); },
      [&] { system->StartTransition(To("Nope", Transition::Blend)); },
      [&] { system->CutTo("ingamecamfar"); },  // names match case-sensitively
      [&] { system->BlendTo("Notes"); },       // a child without a camera
      [&] { system->CutTo("Nested"); },        // a camera below a child
      [&] { system->BlendTo("Late"); },        // the list is fixed at creation
  };
  const char* names[] = {"Nope", "Nope", "ingamecamfar", "Notes", "Nested", "Late"};
  for (size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(names[i]);
    w.log.Clear();
    calls[i]();
    EXPECT_EQ(w.log.Texts(engine::LogLevel::Warning),
              Lines{std::string("No camera with the name ") + names[i]});
    EXPECT_EQ(SwitchedOn(), "IngameCam");
    EXPECT_EQ(system->GetCamera("IngameCam"), near);
  }
  w.Frame();
  EXPECT_EQ(system->GetCurrentCameraName(), "Late");  // the late camera is simply live on its own
}

TEST_F(CameraSystemTest, UnregisteredCameraIsSwitchedOnByACutOnly) {
  w.Frame();
  auto* strayObject = w.Object("Stray");
  strayObject->SetActive(false);
  auto* stray = strayObject->AddComponent<VirtualCamera>();
  system->BlendTo(stray);  // every registered camera goes off, the stray one stays off
  EXPECT_EQ(SwitchedOn(), "");
  EXPECT_FALSE(strayObject->activeSelf());
  system->CutTo(stray);
  EXPECT_TRUE(strayObject->activeSelf());
  EXPECT_EQ(SwitchedOn(), "");
  EXPECT_EQ(system->GetCurrentCameraName(), "Stray");
  system->BlendTo(nullptr);
  system->CutTo(nullptr);
  EXPECT_TRUE(strayObject->activeSelf());
}

TEST(CameraSystemBareTest, NoCamerasNoDriverAndADriverShowingNothing) {
  TestWorld w;
  auto* system = w.Object("Cameras")->AddComponent<CameraSystem>();
  EXPECT_TRUE(system->cameras.empty());
  EXPECT_EQ(system->GetCurrentCameraName(), "");
  w.Object("Main Camera")->AddComponent<engine::CameraDriver>();
  w.Frame();
  EXPECT_EQ(system->GetCurrentCameraName(), "");
  EXPECT_TRUE(w.log.entries().empty());
}

TEST(CameraSystemBareTest, CopyRegistersTheCopysOwnChildren) {
  TestWorld w;
  auto* rig = w.Object("Cameras");
  rig->SetActive(false);
  auto* original = rig->AddComponent<CameraSystem>();
  w.Object("A", rig)->AddComponent<VirtualCamera>();
  w.Object("B", rig)->AddComponent<VirtualCamera>();
  rig->SetActive(true);
  ASSERT_EQ(original->cameras.size(), 2u);
  auto* copy = w.world.Instantiate(*rig)->GetComponent<CameraSystem>();
  ASSERT_EQ(copy->cameras.size(), 2u);  // refilled, not added to the copied list
  EXPECT_EQ(copy->cameras[0]->sceneObject().parent(), &copy->sceneObject());
  EXPECT_EQ(copy->cameras[1]->sceneObject().parent(), &copy->sceneObject());
  EXPECT_TRUE(copy->cameras[0]->sceneObject().activeSelf());
  EXPECT_FALSE(copy->cameras[1]->sceneObject().activeSelf());
}

// ---- shakes -----------------------------------------------------------------------------------

class CameraShakeTest : public ::testing::Test {
 protected:
  CameraShakeTest() {
    RegisterFoundationTypes();
    camera = w.Object("Main Camera")->AddComponent<engine::Camera>();
    camera->transform().SetPositionAndRotation({0, 5, -10}, engine::Quaternion::Euler(30, 45, 0));
  }

  // A manager with impulse sources on children of the given names (those in `inactive` switched
  // off), set up once everything is in place.
  SimpleCameraShakeManager* Manager(std::initializer_list<const char*> sources,
                                    std::initializer_list<const char*> inactive = {}) {
    auto* o = w.Object("Shakes");
    o->SetActive(false);
    auto* manager = o->AddComponent<SimpleCameraShakeManager>();
    for (const char* name : sources) {
      auto* source = w.Object(name, o)->AddComponent<engine::ImpulseSource>();
      source->duration = 10;
      source->frequency = 1;
      source->radius = 1;
    }
    for (const char* name : inactive) o->Find(name)->SetActive(false);
    o->SetActive(true);
    return manager;
  }
  engine::Impulses& impulses() { return engine::Impulses::Of(w.world); }
  // The felt signal a quarter wobble after now, where the sine peaks.
  engine::Vector3 SignalAt(engine::Vector3 where) {
    return impulses().SignalAt(where, w.world.clock().gameTime + 0.25);
  }

  TestWorld w;
  engine::Camera* camera = nullptr;
};

TEST_F(CameraShakeTest, FiresTheNamedSourceDownwardsAtTheMainCamera) {
  SimpleCameraShakeManager* manager = Manager({"Hit", "Boom"}, {"Boom"});
  EXPECT_EQ(SimpleCameraShakeManager::Instance(), manager);
  EXPECT_EQ(manager->camera(), camera);
  EXPECT_EQ(manager->shakes().size(), 2u);

  manager->Shake("Nope");
  EXPECT_EQ(impulses().count(), 0u);
  manager->Shake("Hit");
  ASSERT_EQ(impulses().count(), 1u);
  engine::Vector3 down = -camera->transform().up();
  ASSERT_GT(engine::Vector3::Distance(down, {0, -1, 0}),
            0.1f);  // the camera's down, not the world's
  engine::Vector3 felt = SignalAt(camera->transform().position());
  EXPECT_NEAR(felt.Magnitude(), 0.975f * 0.975f, 1e-3f);  // unit velocity, faded for 0.25 s of 10
  EXPECT_NEAR(engine::Vector3::Distance(felt.Normalized(), down), 0, 1e-4f);
  EXPECT_EQ(SignalAt(camera->transform().position() + engine::Vector3{0, 2, 0}), engine::Vector3{});

  manager->Shake("Boom");  // an inactive source fires as well
  EXPECT_EQ(impulses().count(), 2u);
  EXPECT_TRUE(w.log.entries().empty());
}

TEST_F(CameraShakeTest, SecondSourceOfANameStopsTheSetUp) {
  SimpleCameraShakeManager* manager = Manager({"Hit", "Hit", "Later"});
  EXPECT_EQ(
      w.log.Errors(),
      Lines{"OnCreate of SimpleCameraShakeManager on \"Shakes\" failed: a second impulse source "
            "is on an object named \"Hit\"; each shake needs an object name of its own"});
  EXPECT_EQ(manager->shakes().size(), 1u);
  EXPECT_TRUE(manager->shakes().contains("Hit"));
  manager->Shake("Later");
  EXPECT_EQ(impulses().count(), 0u);
  EXPECT_EQ(SimpleCameraShakeManager::Instance(), manager);
}

TEST_F(CameraShakeTest, ALostCameraIsReplacedByTheCurrentMainCamera) {
  SimpleCameraShakeManager* manager = Manager({"Hit"});
  engine::Destroy(&camera->sceneObject());
  w.Frame();
  manager->Shake("Hit");
  EXPECT_EQ(w.log.Texts(engine::LogLevel::Warning),
            Lines{"Shake \"Hit\": there is no main camera to shake"});
  EXPECT_EQ(impulses().count(), 0u);

  auto* next = w.Object("Next Camera")->AddComponent<engine::Camera>();
  next->transform().SetPosition({20, 0, 0});
  manager->Shake("Hit");
  EXPECT_EQ(manager->camera(), next);
  EXPECT_GT(SignalAt({20, 0, 0}).Magnitude(), 0.5f);
}

TEST(CameraShakeCollectionTest, LoadsShakesInOrderWithDefaultsForWhatIsLeftOut) {
  RegisterFoundationTypes();
  TestWorld w{WithContent()};
  auto* collection = w.world.content().LoadAsset<CameraShakeCollection>("assets/shakes.asset.json");
  std::vector<ShakeConfig> read(collection->begin(), collection->end());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].key, "Hit");
  EXPECT_EQ(read[0].vibrato, 10);
  EXPECT_EQ(read[0].fullStrength, (engine::Vector3{0.5f, 0, 0}));
  EXPECT_TRUE(read[0].fadeOut);
  EXPECT_EQ(read[1].key, "Boom");
  EXPECT_FALSE(read[1].fadeOut);
  EXPECT_EQ(read[1].fullDuration, 1);
  EXPECT_EQ(read[1].fullStrength, (engine::Vector3{1, 1, 1}));
  EXPECT_EQ(read[1].vibrato, 90);
  EXPECT_EQ(read[1].randomness, 90);
}

}  // namespace
}  // namespace Kavel::Base
