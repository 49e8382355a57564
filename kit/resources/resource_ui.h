#pragma once
// An on-screen resource counter's icon. While enabled it is the live counter of its
// RuntimeResourceUIVariable, which is how flying icons find where to land; every arrival
// restarts its pulse, a punch of the icon's scale by 0.7 over 0.3 s (10 swings, no rebound),
// built once and kept, so a burst of arrivals keeps one pulse going instead of stacking many.

#include "engine/core/behaviour.h"
#include "engine/core/reflection.h"
#include "engine/tween/tween.h"
#include "engine/ui/screen_image.h"

namespace Stackyard::Resources {

class RuntimeResourceUIVariable;

class ResourceUI : public engine::Behaviour {
  ENGINE_TYPE_NAMED(ResourceUI, "Stackyard.Resources.ResourceUI", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<ResourceUI>& t);

  // Sets the icon's picture.
  void Initialize(engine::Sprite* sprite);
  // Restarts the pulse from its beginning.
  void PlayResourceImageEffect();
  engine::Tween Pulse() const { return _tween; }

  engine::Ref<engine::ScreenImage> ResourceImageScalable;
  engine::Ref<RuntimeResourceUIVariable> _runtimeResourceUIVariable;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Tween _tween;
};

}  // namespace Stackyard::Resources
