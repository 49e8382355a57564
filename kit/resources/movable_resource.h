#pragma once
// The flying icon of an earned resource: from a world position to the on-screen counter, where
// the amount is credited. It flies on the counter's canvas: it first pops out to a random point
// near where the world position shows on screen, growing from nothing, then shrinks and
// accelerates into the counter. The whole flight lasts 1.5 × the duration; at its end the icon
// goes back to its pool, the counter pulses and the completion step runs with the amount.

#include <functional>

#include "engine/camera/camera.h"
#include "engine/core/behaviour.h"
#include "engine/tween/tween.h"
#include "engine/ui/screen_image.h"
#include "kit/pickables/object_pooler_so.h"
#include "kit/resources/resource_data.h"
#include "kit/resources/runtime_resource_ui_variable.h"

namespace Stackyard::Resources {

class MovableResourcePoolerSO;

class MovableResource : public engine::Behaviour {
  ENGINE_TYPE_NAMED(MovableResource, "Stackyard.Resources.MovableResource", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<MovableResource>& t);

  // Plays the flight from `startingWorldPos` (as `cam` sees it) into the live counter of
  // `scoreUIParentObject`. Without a live counter (none registered) there is nowhere to fly:
  // the amount is credited at once and the icon returns to the pool.
  void PlayMoveSequenceFromWorldToUI(RuntimeResourceUIVariable* scoreUIParentObject,
                                     engine::Camera* cam, engine::Vector3 startingWorldPos,
                                     float visualizationDuration, MovableResourcePoolerSO* smPool,
                                     std::function<void(int)> onSequenceEnded, int resourceAmount);

  engine::Ref<engine::ScreenImage> _resourceImage;
  engine::Ref<ResourceData> _resourceData;

 private:
  // When set up, the image shows the resource's picture unless it has one of its own.
  void TakeThePicture();
};

class MovableResourcePoolerSO : public Pickables::ObjectPoolerSO<MovableResource> {
  ENGINE_TYPE_NAMED(MovableResourcePoolerSO, "Stackyard.Resources.MovableResourcePoolerSO",
                    Pickables::ObjectPoolerSO<MovableResource>)
};

}  // namespace Stackyard::Resources
