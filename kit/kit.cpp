/*
 * Builds the kit's type descriptions at start-up. RegisterKitTypes calls StaticType on some types
 * directly and hands the others to the register functions of the pickables, save, input,
 * resources, employees and level generation modules. The TypeInfo that comes back is dropped,
 * since the call itself does the work.
 */
#include "kit/kit.h"

#include "kit/employees/employees_types.h"
#include "kit/helpers/interactable_tweener.h"
#include "kit/input/input_types.h"
#include "kit/inventory/inventory_manager.h"
#include "kit/levelgen/level_generation_types.h"
#include "kit/pickables/multiple_condition_monitor.h"
#include "kit/pickables/pickable_collector_stockpiler.h"
#include "kit/pickables/pickable_poolers.h"
#include "kit/pickables/pickable_seller_base.h"
#include "kit/pickables/pickable_source_collector.h"
#include "kit/pickables/pickable_source_spawner.h"
#include "kit/resources/resources_types.h"
#include "kit/save/save_types.h"

namespace Stackyard {

// ENGINE_TYPE_NAMED builds a type the first time its StaticType runs, and a repeated call returns
// the same description. A new kit type therefore needs a line here or in one of the module
// functions.
void RegisterKitTypes() {
  Helpers::InteractableTweener::StaticType();
  Helpers::FrameRateUnlocker::StaticType();
  Inventory::InventoryManager::StaticType();
  Pickables::RegisterPickableTypes();
  Pickables::PickableCollectorStockpilerRuleset::StaticType();
  Pickables::PickableCollectorStockpiler::StaticType();
  Pickables::PickableCollectorMultipleConditionRuleset::StaticType();
  Pickables::PickableCollectorMultipleCondition::StaticType();
  Pickables::MultipleConditionMonitor::StaticType();
  Pickables::PickableSourceSpawner::StaticType();
  Pickables::PickableSourceCollector::StaticType();
  Pickables::PickableSellerBase::StaticType();
  Save::RegisterSaveTypes();
  Input::RegisterInputTypes();
  Resources::RegisterResourceTypes();
  Employees::RegisterEmployeeTypes();
  LevelGeneration::RegisterLevelGenerationTypes();
}

}  // namespace Stackyard
