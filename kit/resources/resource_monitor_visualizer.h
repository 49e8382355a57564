#pragma once
// Earning with a visual: PlayVisualization flies an icon from a world position to the resource's
// on-screen counter and adds the amount to `_resource` when it arrives (the image seller's
// landing effect). Flights are independent: many can be on their way at once.

#include "engine/camera/camera.h"
#include "engine/core/asset.h"
#include "kit/resources/movable_resource.h"
#include "kit/resources/runtime_resource_ui_variable.h"
#include "kit/save/saveable_runtime_int_variable.h"

namespace Stackyard::Resources {

class ResourceMonitorVisualizer : public engine::Asset {
  ENGINE_TYPE_NAMED(ResourceMonitorVisualizer, "Stackyard.Resources.ResourceMonitorVisualizer",
                    engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<ResourceMonitorVisualizer>& t) {
    t.Field("_movableResourcePool", &ResourceMonitorVisualizer::_movableResourcePool)
        .Field("_resourceUIParentObject", &ResourceMonitorVisualizer::_resourceUIParentObject)
        .Field("_resource", &ResourceMonitorVisualizer::_resource)
        .Field("_visualizationDuration", &ResourceMonitorVisualizer::_visualizationDuration);
  }

  // Starts a flying icon from `pickedItemWorldPos`; `resourceAmount` is credited on arrival.
  // Without an icon pool the amount is credited at once.
  void PlayVisualization(engine::Vector3 pickedItemWorldPos, int resourceAmount);

  engine::Ref<MovableResourcePoolerSO> _movableResourcePool;
  engine::Ref<RuntimeResourceUIVariable> _resourceUIParentObject;
  engine::Ref<Save::SaveableRuntimeIntVariable> _resource;
  float _visualizationDuration = 0.5f;  // 0 to 5 seconds

 private:
  engine::Ref<engine::Camera> _camMain;  // the main camera, found on first use
};

}  // namespace Stackyard::Resources
