#pragma once
// One hire with a fixed route: Assign asks the manager for an employee that appears at the
// instantiating point and shuttles between the load point and the unload target, waiting the
// given seconds at each. Scenes call Assign from an event (an unlocker's, for instance).

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"
#include "kit/employees/employee_manager.h"

namespace Stackyard::Employees {

class EmployeeAssigner : public engine::Behaviour {
  ENGINE_TYPE_NAMED(EmployeeAssigner, "Stackyard.Employees.EmployeeAssigner", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<EmployeeAssigner>& t) {
    t.Field("_employeeManager", &EmployeeAssigner::_employeeManager)
        .Field("_instantiatingPoint", &EmployeeAssigner::_instantiatingPoint)
        .Field("_loadPoint", &EmployeeAssigner::_loadPoint)
        .Field("_unloadTarget", &EmployeeAssigner::_unloadTarget)
        .Field("_loadTime", &EmployeeAssigner::_loadTime)
        .Range(0, 1e6)
        .Field("_unloadTime", &EmployeeAssigner::_unloadTime)
        .Range(0, 1e6)
        .Action("Assign", &EmployeeAssigner::Assign);
  }

  void Assign();

  engine::Ref<EmployeeManager> _employeeManager;
  engine::Ref<engine::Transform> _instantiatingPoint;  // none: this object
  engine::Vector3 _loadPoint;
  engine::Vector3 _unloadTarget;
  float _loadTime = 2;
  float _unloadTime = 2;
};

}  // namespace Stackyard::Employees
