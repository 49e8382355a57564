#pragma once
// Drives one employee between its load and its unload stop, forever: it walks to a stop on the
// navigation mesh (its object's PathAgent), stands there for that stop's time, then walks to
// the other one. The waits count game time (they stretch and stop with the time scale).
//
// As a carrier's IInteractor it is interactable exactly while it is not walking: while it waits
// at a stop, and while it is paused. Pausing stops it where it stands; a departure already
// scheduled by a wait still happens when the wait ends.
//
// StartedMoving fires on every Resume (a walking employee resumed again sets out once more);
// StoppedMoving on every arrival and every Pause. Each fires once the mover's state has changed
// (IsInteractable already tells the new one), as the last thing the call does, so a listener
// may do anything, free the mover included.

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/math/vector3.h"
#include "engine/navigation/path_agent.h"
#include "kit/inventory/interactor.h"

namespace Stackyard::Employees {

class EmployeeMover : public engine::Behaviour, public IInteractor {
  ENGINE_TYPE_NAMED(EmployeeMover, "Stackyard.Employees.EmployeeMover", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<EmployeeMover>& t);

  // True while its per-frame arrival check is off: waiting, paused, or the mover disabled.
  bool IsInteractable() const override { return !walking_ || !enabled(); }
  // Sets the route and the waits (seconds), makes the load point the destination and resumes.
  void Initialize(engine::Vector3 loadPoint, engine::Vector3 unloadPoint, float loadTime,
                  float unloadTime);
  // Clears the path (it stops where it is), raises StoppedMoving and stops checking for arrival.
  void Pause();
  // Walks to the current destination (again) and raises StartedMoving.
  void Resume();

  bool isCurrentDestinationLoad() const { return _isCurrentDestinationLoad; }

  engine::Ref<engine::PathAgent> _pathAgent;  // none: the one on this object
  engine::Vector3 _loadPoint, _unloadPoint;
  float _loadTime = 2;
  float _unloadTime = 2;
  bool _isCurrentDestinationLoad = true;
  engine::Event<> StartedMoving;
  engine::Event<> StoppedMoving;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Arrive();
  bool walking_ = false;  // checking for arrival every frame
};

}  // namespace Stackyard::Employees
