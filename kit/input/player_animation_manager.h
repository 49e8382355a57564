#pragma once
// Drives the walk animation from the joystick: on every JoystickUpdate the float parameter
// "Move" is set to the value's length (0 standing, 1 at full deflection, up to about 1.41 on a
// diagonal).

#include "engine/animation/animation_controller.h"
#include "engine/core/behaviour.h"
#include "kit/input/input_channel_so.h"

namespace Stackyard::Input {

class PlayerAnimationManager : public engine::Behaviour {
  ENGINE_TYPE_NAMED(PlayerAnimationManager, "Stackyard.Input.PlayerAnimationManager",
                    engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<PlayerAnimationManager>& t) {
    t.Field("_inputChannelSO", &PlayerAnimationManager::_inputChannelSO)
        .Field("_animator", &PlayerAnimationManager::_animator);
  }
  engine::Ref<InputChannelSO> _inputChannelSO;
  engine::Ref<engine::AnimationController> _animator;
  const int moveId = engine::AnimationController::StringToHash("Move");

 protected:
  void OnEnable() override {
    subscribed_ = _inputChannelSO;
    if (auto* c = subscribed_.Get())
      c->JoystickUpdate.AddListener(this, &PlayerAnimationManager::OnJoystickUpdate);
  }
  void OnDisable() override {
    if (auto* c = subscribed_.Get())
      c->JoystickUpdate.RemoveListener(this, &PlayerAnimationManager::OnJoystickUpdate);
    subscribed_ = nullptr;
  }

 private:
  void OnJoystickUpdate(engine::Vector2 value) {
    if (auto* a = _animator.Get()) a->SetFloat(moveId, value.Magnitude());
  }
  engine::Ref<InputChannelSO> subscribed_;
};

}  // namespace Stackyard::Input
