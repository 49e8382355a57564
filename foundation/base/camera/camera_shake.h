#pragma once
// Camera shakes: a singleton that fires named impulses at the main camera, and an asset that
// lists named shake settings.
//
//   SimpleCameraShakeManager::Instance()->Shake("Hit");
//
// The manager's shakes are the impulse sources on its own object and its descendants (inactive
// ones included), each under the name of the object that carries it. The impulse is felt by the
// ImpulseListener next to the camera driver (engine/camera/impulse.h).

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/camera/impulse.h"
#include "engine/core/asset.h"
#include "engine/math/vector3.h"
#include "foundation/base/singletons/singleton.h"

namespace Kavel::Base {

// Named shake settings. Nothing reads them yet; they describe a shake for whoever plays one.
struct ShakeConfig {
  std::string key;
  float fullDuration = 1;                 // seconds
  engine::Vector3 fullStrength{1, 1, 1};  // per axis
  int32_t vibrato = 90;
  float randomness = 90;
  bool fadeOut = true;

  static void Describe(engine::StructBuilder<ShakeConfig>& s);
};

// A list of shake settings ("Kavel/CameraShakeCollection" in content), iterated in list order.
class CameraShakeCollection : public engine::Asset {
  ENGINE_TYPE(CameraShakeCollection, engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<CameraShakeCollection>& t) {
    t.Field("shakes", &CameraShakeCollection::shakes);
  }

  std::vector<ShakeConfig> shakes;  // authored

  auto begin() const { return shakes.begin(); }
  auto end() const { return shakes.end(); }
};

class SimpleCameraShakeManager : public Singleton<SimpleCameraShakeManager> {
  ENGINE_TYPE(SimpleCameraShakeManager, Singleton<SimpleCameraShakeManager>)
 public:
  static void Describe(engine::TypeBuilder<SimpleCameraShakeManager>& t) {
    t.Action("Shake", &SimpleCameraShakeManager::Shake);
  }

  // Fires the source registered under `key` at the main camera's position, with a unit velocity
  // along the camera's down direction. An unknown key (or a destroyed source) does nothing. When
  // the camera taken at set-up is gone (e.g. it belonged to an unloaded scene), the current main
  // camera is taken instead; with none at all, a warning is logged and nothing is fired.
  void Shake(const std::string& key);

  engine::Camera* camera() const { return camera_.Get(); }
  const std::unordered_map<std::string, engine::Ref<engine::ImpulseSource>>& shakes() const {
    return shakes_;
  }

 protected:
  // Takes the main camera and registers the impulse sources in hierarchy order. Two sources on
  // objects of the same name throw std::invalid_argument (logged with the manager's object);
  // the sources after the second one are not registered.
  void OnAwake() override;

 private:
  engine::Ref<engine::Camera> camera_;
  std::unordered_map<std::string, engine::Ref<engine::ImpulseSource>> shakes_;
};

}  // namespace Kavel::Base
