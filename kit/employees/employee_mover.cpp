#include "kit/employees/employee_mover.h"

#include "engine/core/log.h"
#include "engine/tween/tween.h"

namespace Stackyard::Employees {

void EmployeeMover::Describe(engine::TypeBuilder<EmployeeMover>& t) {
  t.Implements<IInteractor>()
      .Field("_pathAgent", &EmployeeMover::_pathAgent)
      .Field("_loadPoint", &EmployeeMover::_loadPoint)
      .Field("_unloadPoint", &EmployeeMover::_unloadPoint)
      .Field("_loadTime", &EmployeeMover::_loadTime)
      .Range(0, 1e6)
      .Field("_unloadTime", &EmployeeMover::_unloadTime)
      .Range(0, 1e6)
      .Field("_isCurrentDestinationLoad", &EmployeeMover::_isCurrentDestinationLoad)
      .Action("Pause", &EmployeeMover::Pause)
      .Action("Resume", &EmployeeMover::Resume);
}

void EmployeeMover::OnCreate() {
  if (!_pathAgent) _pathAgent = GetComponent<engine::PathAgent>();
  if (!_pathAgent)
    engine::Log::Error(sceneObject().name() + ": EmployeeMover found no PathAgent on its object");
}

void EmployeeMover::Initialize(engine::Vector3 loadPoint, engine::Vector3 unloadPoint,
                               float loadTime, float unloadTime) {
  _loadPoint = loadPoint;
  _unloadPoint = unloadPoint;
  _loadTime = loadTime;
  _unloadTime = unloadTime;
  // Has to be set before Resume, which reads it to choose the first stop.
  _isCurrentDestinationLoad = true;
  Resume();
}

void EmployeeMover::Resume() {
  walking_ = true;
  if (auto* agent = _pathAgent.Get())
    agent->SetDestination(_isCurrentDestinationLoad ? _loadPoint : _unloadPoint);
  StartedMoving.Invoke();
}

// The events go out last: a listener may free this mover (a scene load between frames).
void EmployeeMover::Pause() {
  walking_ = false;
  if (auto* agent = _pathAgent.Get()) agent->ClearPath();
  StoppedMoving.Invoke();
}

void EmployeeMover::Update() {
  if (!walking_) return;
  auto* agent = _pathAgent.Get();
  // A fresh path reads at least 0.1 until it is planned, so this never fires early.
  if (!agent || !(agent->remainingDistance() < 0.1f)) return;
  Arrive();
}

void EmployeeMover::Arrive() {
  float wait = _isCurrentDestinationLoad ? _loadTime : _unloadTime;
  // Bound to the mover: a destroyed employee never sets out again.
  engine::tween::After(wait, [this] { Resume(); }).BindTo(this);
  // The scheduled departure leaves for the other stop.
  _isCurrentDestinationLoad = !_isCurrentDestinationLoad;
  walking_ = false;
  StoppedMoving.Invoke();
}

}  // namespace Stackyard::Employees
