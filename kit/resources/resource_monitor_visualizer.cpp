/*
 * Takes an icon from the pool and sends it flying with a credit callback, or credits directly when
 * there is no icon.
 */
#include "kit/resources/resource_monitor_visualizer.h"

namespace Stackyard::Resources {

void ResourceMonitorVisualizer::PlayVisualization(engine::Vector3 pickedItemWorldPos,
                                                  int resourceAmount) {
  if (!_camMain) _camMain = engine::Camera::Main();
  // The callback holds its own copy of the reference, so flights under way keep their variable
  // even if _resource is set to another.
  engine::Ref<Save::SaveableRuntimeIntVariable> resource = _resource;
  auto credit = [resource](int amount) {
    if (auto* r = resource.Get()) r->Add(amount);
  };
  MovableResourcePoolerSO* pool = _movableResourcePool.Get();
  MovableResource* icon = pool ? pool->TakeFromPool() : nullptr;
  if (!icon) {
    credit(resourceAmount);
    return;
  }
  icon->PlayMoveSequenceFromWorldToUI(_resourceUIParentObject.Get(), _camMain.Get(),
                                      pickedItemWorldPos, _visualizationDuration, pool, credit,
                                      resourceAmount);
}

}  // namespace Stackyard::Resources
