/*
 * Hands the authored route and waits to the manager, using this object's own position when no
 * instantiating point is set; without a manager it only logs an error.
 */
#include "kit/employees/employee_assigner.h"

#include "engine/core/log.h"

namespace Stackyard::Employees {

void EmployeeAssigner::Assign() {
  auto* manager = _employeeManager.Get();
  if (!manager) {
    engine::Log::Error(sceneObject().name() +
                       ": EmployeeAssigner has no employee manager, so nobody was hired");
    return;
  }
  engine::Transform* point = _instantiatingPoint ? _instantiatingPoint.Get() : &transform();
  manager->AssignEmployee(_loadPoint, _unloadTarget, _loadTime, _unloadTime, point->position());
}

}  // namespace Stackyard::Employees
