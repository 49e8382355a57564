/*
 * Makes the employee behaviours known to the engine through their StaticType calls, after having
 * the navigation and animation types registered that the path agents and the walk animation depend
 * on.
 */
#include "kit/employees/employees_types.h"

#include "engine/animation/animation_controller.h"
#include "engine/navigation/navigation.h"
#include "kit/employees/employee_animation_manager.h"
#include "kit/employees/employee_assigner.h"
#include "kit/employees/employee_manager.h"
#include "kit/employees/employee_mover.h"

namespace Stackyard::Employees {

void RegisterEmployeeTypes() {
  engine::RegisterNavigationTypes();  // employees walk with path agents
  engine::RegisterAnimationTypes();   // and switch their walk animation
  EmployeeMover::StaticType();
  EmployeeManager::StaticType();
  EmployeeAssigner::StaticType();
  EmployeeAnimationManager::StaticType();
}

}  // namespace Stackyard::Employees
