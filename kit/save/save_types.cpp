/*
 * Calls StaticType() on the save system's classes so that content files can refer to them; a new
 * one needs its own line here.
 */
#include "kit/save/save_types.h"

#include "kit/save/save_manager.h"
#include "kit/save/saveable_int_variable_monitor.h"
#include "kit/save/saveable_runtime_int_variable.h"
#include "kit/save/saveables_list.h"

namespace Stackyard::Save {

void RegisterSaveTypes() {
  SaveableSO::StaticType();
  SaveableRuntimeIntVariable::StaticType();
  SaveablesList::StaticType();
  SaveManager::StaticType();
  SaveableIntVariableMonitor::StaticType();
}

}  // namespace Stackyard::Save
