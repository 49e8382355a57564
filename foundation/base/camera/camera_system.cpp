/*
 * Switches a scene object between its child cameras by turning their objects on and off. GetCamera
 * turns names into cameras, and both kinds of switch run through the pointer form of BlendTo; a
 * cut then adds a restart and a forced driver update. Lookups and switches share the list that
 * OnCreate fills.
 */
#include "foundation/base/camera/camera_system.h"

#include "engine/camera/camera_driver.h"
#include "engine/core/log.h"

namespace Kavel::Base {

using engine::VirtualCamera;

void CameraSystem::Describe(engine::TypeBuilder<CameraSystem>& t) {
  using Named = void (CameraSystem::*)(const std::string&);
  // The casts pick the overloads that take a name; the address of an overloaded method is
  // ambiguous without them.
  t.Field("cameras", &CameraSystem::cameras)
      .Action("BlendTo", static_cast<Named>(&CameraSystem::BlendTo))
      .Action("CutTo", static_cast<Named>(&CameraSystem::CutTo));
}

void CameraSystem::OnCreate() {
  cameras.clear();
  engine::SceneObject& own = sceneObject();
  for (size_t i = 0; i < own.childCount(); ++i)
    if (auto* camera = own.child(i)->GetComponent<VirtualCamera>()) cameras.emplace_back(camera);
  if (!cameras.empty()) CutTo(cameras.front().Get());
}

void CameraSystem::BlendTo(VirtualCamera* camera) {
  // Without this check a null camera would match no entry, and the loop would switch every
  // registered camera off.
  if (!camera) return;
  // Switching objects runs their hooks, which may touch this list: walk a copy.
  std::vector<engine::Ref<VirtualCamera>> registered = cameras;
  for (const auto& ref : registered)
    if (VirtualCamera* c = ref.Get()) c->sceneObject().SetActive(c == camera);
}

void CameraSystem::BlendTo(const std::string& cameraName) {
  BlendTo(GetCamera(cameraName));
}

void CameraSystem::CutTo(VirtualCamera* camera) {
  if (!camera) return;
  BlendTo(camera);
  // Off and on again: the camera counts as the latest activated, so it wins among equals.
  camera->sceneObject().SetActive(false);
  camera->sceneObject().SetActive(true);
  if (engine::CameraDriver* driver = engine::CameraDriver::Showing(*camera)) {
    // The update comes first because it makes the driver pick up the switch; only then is there a
    // blend to drop.
    driver->UpdateNow();
    driver->DropBlend();
  }
  camera->InvalidatePreviousState();
}

void CameraSystem::CutTo(const std::string& cameraName) {
  if (VirtualCamera* camera = GetCamera(cameraName)) CutTo(camera);
}

void CameraSystem::StartTransition(const Kavel::Events::CameraTransitionEvent& eventData) {
  using Transition = Kavel::Events::CameraTransitionEvent::Transition;
  // Any value other than Blend ends in a cut.
  if (eventData.transition == Transition::Blend)
    BlendTo(GetCamera(eventData.camera));
  else
    CutTo(eventData.camera);
}

VirtualCamera* CameraSystem::GetCamera(const std::string& cameraName) const {
  for (const auto& ref : cameras)
    if (VirtualCamera* c = ref.Get(); c && c->sceneObject().name() == cameraName) return c;
  engine::Log::Warning("No camera with the name " + cameraName);
  return nullptr;
}

std::string CameraSystem::GetCurrentCameraName() const {
  engine::CameraDriver* driver = engine::CameraDriver::First();
  if (!driver) return {};
  VirtualCamera* live = driver->LiveCamera();
  return live ? live->sceneObject().name() : std::string();
}

}  // namespace Kavel::Base
