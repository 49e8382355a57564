/*
 * Turns the template into a working employee by copying it, starting it on its route and adding it
 * to the list that the pause and resume calls walk through. Entries whose mover no longer exists
 * are skipped there, not removed.
 */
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
  // Initialize ends in Resume, so StartedMoving is raised before the mover is returned; a listener
  // the caller adds afterwards first hears a later departure.
  mover->Initialize(loadPoint, unloadPoint, loadTime, unloadTime);
  _activeEmployees.push_back(mover);
  return mover;
}

void EmployeeManager::PauseAll() {
  for (auto& employee : _activeEmployees)
    if (auto* mover = employee.Get()) mover->Pause();
}

// An employee waiting at a stop also sets out at once, towards the other stop, because its
// destination was switched on arrival.
void EmployeeManager::ResumeAll() {
  for (auto& employee : _activeEmployees)
    if (auto* mover = employee.Get()) mover->Resume();
}

}  // namespace Stackyard::Employees
