#include "kit/employees/employee_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace Stackyard::Employees {

EmployeeMover* EmployeeManager::AssignEmployee(engine::Vector3 loadPoint,
                                               engine::Vector3 unloadPoint, float loadTime,
                                               float unloadTime,
                                               engine::Vector3 instantiatingPoint) {
  EmployeeMover* original = _employeeTemplate.Get();
  if (!original) {
    engine::Log::Error(sceneObject().name() +
                       ": EmployeeManager has no employee template to hire from");
    return nullptr;
  }
  engine::SceneObject* copy = engine::World::Get().Instantiate(
      original->sceneObject(), instantiatingPoint, engine::Quaternion::Identity());
  auto* mover = copy->GetComponent<EmployeeMover>();
  // Listed before it sets out: StartedMoving's listeners already find it among the hires, and
  // one of them may free both the manager and the hire (a scene load between frames).
  _activeEmployees.push_back(mover);
  engine::Ref<EmployeeMover> hired = mover;
  mover->Initialize(loadPoint, unloadPoint, loadTime, unloadTime);
  return hired.Get();
}

// By index over the employees hired when the call began, looking the manager up again before
// each one: a listener may hire (the list grows and moves) or free the manager and the
// employees (a scene load between frames), which ends the walk there.
template <class Act>
void EmployeeManager::ForEachHired(Act act) {
  engine::Ref<EmployeeManager> self = this;
  const size_t hired = _activeEmployees.size();
  for (size_t i = 0; i < hired && self; ++i)
    if (EmployeeMover* mover = _activeEmployees[i].Get()) act(*mover);
}

void EmployeeManager::PauseAll() {
  ForEachHired([](EmployeeMover& m) { m.Pause(); });
}

void EmployeeManager::ResumeAll() {
  ForEachHired([](EmployeeMover& m) { m.Resume(); });
}

}  // namespace Stackyard::Employees
