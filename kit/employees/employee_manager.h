#pragma once
// Hires employees: each is a copy of the template employee, put at its starting point with the
// identity rotation and sent along its route at once. Employees are never dismissed; the list
// keeps them in hiring order. PauseAll / ResumeAll act on every employee hired when the call
// began: one hired by a StartedMoving / StoppedMoving listener meanwhile joins the list but not
// the call (it sets out by itself), and a listener that frees the manager (a scene load between
// frames) ends the call quietly, touching none of the freed employees again.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"
#include "kit/employees/employee_mover.h"

namespace Stackyard::Employees {

class EmployeeManager : public engine::Behaviour {
  ENGINE_TYPE_NAMED(EmployeeManager, "Stackyard.Employees.EmployeeManager", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<EmployeeManager>& t) {
    t.Field("_employeeTemplate", &EmployeeManager::_employeeTemplate)
        .Action("PauseAll", &EmployeeManager::PauseAll)
        .Action("ResumeAll", &EmployeeManager::ResumeAll);
  }

  // Makes one employee at `instantiatingPoint`, lists it and starts it towards the load point;
  // the new mover, or none: without a template (with an error in the log), or when a
  // StartedMoving listener freed it at once.
  EmployeeMover* AssignEmployee(engine::Vector3 loadPoint, engine::Vector3 unloadPoint,
                                float loadTime, float unloadTime,
                                engine::Vector3 instantiatingPoint);
  void PauseAll();
  void ResumeAll();
  const std::vector<engine::Ref<EmployeeMover>>& activeEmployees() const {
    return _activeEmployees;
  }

  engine::Ref<EmployeeMover> _employeeTemplate;

 private:
  template <class Act>
  void ForEachHired(Act act);

  std::vector<engine::Ref<EmployeeMover>> _activeEmployees;
};

}  // namespace Stackyard::Employees
