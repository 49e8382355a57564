#pragma once
// The kit's character mover: turns the joystick value from the input channel into the velocity
// of the character's rigid body, and turns the character to face where it goes. The joystick's
// right is world +x and its up is world +z, whatever the camera. Every physics step the body's
// horizontal velocity is set to the wanted one and its vertical velocity is kept, so gravity and
// falls still act. After a release it receives (0, 0) and stops, facing its last direction.
//
// As the carrier's IInteractor it is interactable while it stands nearly still (the wanted
// velocity's squared length below 0.3): that is when sources hand it pickables and unlockers
// take its money.

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"
#include "engine/physics/rigid_body.h"
#include "kit/input/input_channel_so.h"
#include "kit/input/movement_data_so.h"
#include "kit/inventory/interactor.h"

namespace Stackyard::Input {

class ArcadeIdleMover : public engine::Behaviour, public IInteractor {
  ENGINE_TYPE_NAMED(ArcadeIdleMover, "Stackyard.Input.ArcadeIdleMover", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<ArcadeIdleMover>& t);

  bool IsInteractable() const override { return _currentInputVector.SqrMagnitude() < 0.3f; }
  engine::Vector3 CurrentInputVector() const { return _currentInputVector; }
  // What a JoystickUpdate does; public so scenes and tests can drive the mover directly.
  void OnJoystickUpdate(engine::Vector2 value);

  engine::Ref<engine::RigidBody> _rbd;
  engine::Ref<MovementDataSO> _movementDataSO;
  engine::Ref<InputChannelSO> _inputChannelSo;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void PhysicsUpdate() override;

 private:
  engine::Vector3 _currentInputVector;
  engine::Ref<InputChannelSO> subscribed_;
};

}  // namespace Stackyard::Input
