/*
 * Fires named impulses at the main camera. OnAwake maps object names to the impulse sources below
 * the manager, and Shake looks a name up there, so a source added or renamed later is not found
 * under its new name until OnAwake runs again.
 */
#include "foundation/base/camera/camera_shake.h"

#include <stdexcept>

#include "engine/core/log.h"

namespace Kavel::Base {

void ShakeConfig::Describe(engine::StructBuilder<ShakeConfig>& s) {
  s.Field("key", &ShakeConfig::key)
      .Field("fullDuration", &ShakeConfig::fullDuration)
      .Field("fullStrength", &ShakeConfig::fullStrength)
      .Field("vibrato", &ShakeConfig::vibrato)
      .Field("randomness", &ShakeConfig::randomness)
      .Field("fadeOut", &ShakeConfig::fadeOut);
}

void SimpleCameraShakeManager::OnAwake() {
  Singleton::OnAwake();
  camera_ = engine::Camera::Main();
  shakes_.clear();
  for (engine::ImpulseSource* source : GetComponentsInChildren<engine::ImpulseSource>(true)) {
    const std::string& name = source->sceneObject().name();
    // emplace leaves an existing entry as it is, so the first source of a name stays registered
    // when the second one throws.
    if (!shakes_.emplace(name, source).second)
      throw std::invalid_argument("a second impulse source is on an object named \"" + name +
                                  "\"; each shake needs an object name of its own");
  }
}

void SimpleCameraShakeManager::Shake(const std::string& key) {
  auto it = shakes_.find(key);
  if (it == shakes_.end()) return;
  engine::ImpulseSource* source = it->second.Get();
  if (!source) return;
  // The camera is looked up again only when the stored reference is empty, so a changed main
  // camera is not followed while the old one exists.
  if (camera_.IsNone()) camera_ = engine::Camera::Main();
  engine::Camera* cam = camera_.Get();
  if (!cam) {
    engine::Log::Warning("Shake \"" + key + "\": there is no main camera to shake");
    return;
  }
  source->GenerateImpulseAt(cam->transform().position(), (-cam->transform().up()).Normalized());
}

}  // namespace Kavel::Base
