/*
 * Asks the resource classes, and two sellers from the Pickables namespace, for their StaticType()
 * so that content files can refer to them by name. It holds no state.
 */
#include "kit/resources/resources_types.h"

#include "kit/pickables/pickable_seller_floating_image.h"
#include "kit/pickables/pickable_seller_floating_text.h"
#include "kit/resources/monitor_canvas.h"
#include "kit/resources/movable_resource.h"
#include "kit/resources/pickable_resource_manager.h"
#include "kit/resources/resource_controller.h"
#include "kit/resources/resource_monitor_visualizer.h"
#include "kit/resources/resource_spender.h"
#include "kit/resources/runtime_resource_ui_variable.h"
#include "kit/resources/unlocker.h"

namespace Stackyard::Resources {

// A new type in this folder needs its own line here. SaveableRuntimeIntVariable, which
// ResourceSpender refers to, is registered by RegisterSaveTypes instead.
void RegisterResourceTypes() {
  PickableResourceManager::StaticType();
  ResourceController::StaticType();
  ResourceData::StaticType();
  MonitorCanvas::StaticType();
  ResourceUI::StaticType();
  RuntimeResourceUIVariable::StaticType();
  MovableResource::StaticType();
  MovableResourcePoolerSO::StaticType();
  ResourceMonitorVisualizer::StaticType();
  ResourceSpender::StaticType();
  Unlocker::StaticType();
  // The two sellers credit resources, so they come with them.
  Pickables::PickableSellerFloatingImage::StaticType();
  Pickables::PickableSellerFloatingText::StaticType();
}

}  // namespace Stackyard::Resources
