#pragma once
// A seller whose sales fly to the money counter: each landed pickable goes back to its pool and
// an icon flies from where it landed to the on-screen counter, which is credited with the
// pickable's sell value when the icon arrives (and pulses).

#include "kit/pickables/pickable_seller_base.h"
#include "kit/resources/resource_monitor_visualizer.h"

namespace Stackyard::Pickables {

class PickableSellerFloatingImage : public PickableSellerBase {
  ENGINE_TYPE_NAMED(PickableSellerFloatingImage, "Stackyard.Pickables.PickableSellerFloatingImage",
                    PickableSellerBase)
 public:
  static void Describe(engine::TypeBuilder<PickableSellerFloatingImage>& t) {
    t.Field("_scoreMonitorVisualizer", &PickableSellerFloatingImage::_scoreMonitorVisualizer);
  }
  engine::Ref<Resources::ResourceMonitorVisualizer> _scoreMonitorVisualizer;

 protected:
  void OnJump(Pickable& pickable) override;
};

}  // namespace Stackyard::Pickables
