/*
 * Turns a landed pickable into a flying-icon credit by handing its position and sell value to the
 * visualizer.
 */
#include "kit/pickables/pickable_seller_floating_image.h"

#include "engine/core/log.h"

namespace Stackyard::Pickables {

void PickableSellerFloatingImage::OnJump(Pickable& pickable) {
  // Position and value are read before ReleasePool, since the pool may move or reuse the object
  // afterwards.
  const engine::Vector3 at = pickable.transform().position();
  const int value = pickable.GetSellValue();
  pickable.ReleasePool();
  if (auto* visualizer = _scoreMonitorVisualizer.Get()) {
    visualizer->PlayVisualization(at, value);
    return;
  }
  engine::Log::Error("PickableSellerFloatingImage on \"" + sceneObject().name() +
                     "\": no _scoreMonitorVisualizer is set; the sale of " + std::to_string(value) +
                     " is not credited");
}

}  // namespace Stackyard::Pickables
