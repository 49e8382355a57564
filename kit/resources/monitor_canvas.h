#pragma once
// Set-up data for a resource bar: the counter template and the resources it shows. A scene's
// own code (or its author) builds the bar from it; nothing in the kit reads it.

#include <vector>

#include "engine/core/behaviour.h"
#include "kit/resources/resource_data.h"
#include "kit/resources/resource_ui.h"

namespace Stackyard::Resources {

class MonitorCanvas : public engine::Behaviour {
  ENGINE_TYPE_NAMED(MonitorCanvas, "Stackyard.Resources.MonitorCanvas", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<MonitorCanvas>& t) {
    t.Field("ResourceUI", &MonitorCanvas::ResourceUITemplate).Field("Datas", &MonitorCanvas::Datas);
  }
  engine::Ref<ResourceUI> ResourceUITemplate;
  std::vector<engine::Ref<ResourceData>> Datas;
};

}  // namespace Stackyard::Resources
