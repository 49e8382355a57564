#pragma once
// Switches an employee's walk animation: the float parameter "Move" of its animation
// controller is 1 while it walks and 0 while it stands (set on StartedMoving / StoppedMoving).

#include "engine/animation/animation_controller.h"
#include "engine/core/behaviour.h"
#include "kit/employees/employee_mover.h"

namespace Stackyard::Employees {

class EmployeeAnimationManager : public engine::Behaviour {
  ENGINE_TYPE_NAMED(EmployeeAnimationManager, "Stackyard.Employees.EmployeeAnimationManager",
                    engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<EmployeeAnimationManager>& t) {
    t.Field("_animator", &EmployeeAnimationManager::_animator);
  }

  engine::Ref<engine::AnimationController>
      _animator;  // none: the first one on or below this object

 protected:
  void OnCreate() override {
    if (!_animator) _animator = GetComponentInChildren<engine::AnimationController>(true);
    _employeeMover = GetComponent<EmployeeMover>();
    moveId_ = engine::AnimationController::StringToHash("Move");
  }
  void OnEnable() override {
    subscribed_ = _employeeMover;
    if (auto* m = subscribed_.Get()) {
      m->StartedMoving.AddListener(this, &EmployeeAnimationManager::OnStartedMoving);
      m->StoppedMoving.AddListener(this, &EmployeeAnimationManager::OnStoppedMoving);
    }
  }
  void OnDisable() override {
    if (auto* m = subscribed_.Get()) {
      m->StartedMoving.RemoveListener(this, &EmployeeAnimationManager::OnStartedMoving);
      m->StoppedMoving.RemoveListener(this, &EmployeeAnimationManager::OnStoppedMoving);
    }
    subscribed_ = nullptr;
  }

 private:
  void OnStartedMoving() {
    if (auto* a = _animator.Get()) a->SetFloat(moveId_, 1);
  }
  void OnStoppedMoving() {
    if (auto* a = _animator.Get()) a->SetFloat(moveId_, 0);
  }

  engine::Ref<EmployeeMover> _employeeMover;
  engine::Ref<EmployeeMover> subscribed_;
  int moveId_ = 0;
};

}  // namespace Stackyard::Employees
