#pragma once
// The camera registry: a set of named virtual cameras, exactly one of which it keeps switched on.
// The camera driver on the real camera shows whichever is live; switching with BlendTo lets the
// driver blend by its own settings, switching with CutTo shows the new camera at once.
//
// The registered cameras are the direct children of the registry's object that carry a virtual
// camera (inactive ones included), in child order, collected in the creation step; cameras added
// to the object later are not known to it. The creation step then cuts to the first of them (with
// none, nothing is switched).
//
// Cameras are found by their object's name, exactly (case-sensitive). A name the registry does
// not hold logs the warning "No camera with the name <name>" and switches nothing.

#include <string>
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/core/behaviour.h"
#include "foundation/events/camera_transition_event.h"

namespace Kavel::Base {

class CameraSystem : public engine::Behaviour {
  ENGINE_TYPE(CameraSystem, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<CameraSystem>& t);

  // The registered cameras. Described so that scenes and copies carry it, but the creation step
  // always refills it from the object's children, so an authored list is replaced.
  std::vector<engine::Ref<engine::VirtualCamera>> cameras;

  // Switches every registered camera off except `camera`, which is switched on; the driver then
  // blends from the camera it showed. A camera that is not registered is not switched on (all
  // registered ones go off). None: no effect.
  void BlendTo(engine::VirtualCamera* camera);
  void BlendTo(const std::string& cameraName);  // BlendTo(GetCamera(name))

  // BlendTo, then restarts the camera (off and on), makes the driver that shows it update at
  // once and drop the blend, and marks the camera's earlier pose invalid so that it is placed
  // without damping. The camera is on afterwards even if it is not registered. None: no effect.
  void CutTo(engine::VirtualCamera* camera);
  void CutTo(const std::string& cameraName);  // an unknown name switches nothing

  // Blend: BlendTo the named camera; Cut: CutTo it.
  void StartTransition(const Kavel::Events::CameraTransitionEvent& eventData);

  // The first registered camera whose object is named `cameraName`; else logs "No camera with
  // the name " + cameraName and returns nullptr.
  engine::VirtualCamera* GetCamera(const std::string& cameraName) const;

  // The object name of the virtual camera that the first live driver shows; empty when there is
  // no driver or it shows none. The driver picks up a switch in its LateUpdate (or UpdateNow).
  std::string GetCurrentCameraName() const;

 protected:
  void OnCreate() override;
};

}  // namespace Kavel::Base
