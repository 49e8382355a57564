/*
 * Keeps one wanted velocity between two callbacks that run at different times: the channel's
 * joystick event writes it and turns the object, and each physics step copies its x and z into the
 * rigid body.
 */
#include "kit/input/arcade_idle_mover.h"

#include "engine/core/transform.h"

namespace Stackyard::Input {

void ArcadeIdleMover::Describe(engine::TypeBuilder<ArcadeIdleMover>& t) {
  t.Field("_rbd", &ArcadeIdleMover::_rbd)
      .Field("_movementDataSO", &ArcadeIdleMover::_movementDataSO)
      .Field("_inputChannelSo", &ArcadeIdleMover::_inputChannelSo)
      .Implements<IInteractor>();
}

void ArcadeIdleMover::OnEnable() {
  // Remembers the channel actually listened to, so OnDisable unsubscribes from that one even if
  // _inputChannelSo is set to another in between.
  subscribed_ = _inputChannelSo;
  if (auto* c = subscribed_.Get())
    c->JoystickUpdate.AddListener(this, &ArcadeIdleMover::OnJoystickUpdate);
}

void ArcadeIdleMover::OnDisable() {
  if (auto* c = subscribed_.Get())
    c->JoystickUpdate.RemoveListener(this, &ArcadeIdleMover::OnJoystickUpdate);
  subscribed_ = nullptr;
}

void ArcadeIdleMover::OnJoystickUpdate(engine::Vector2 value) {
  // A diagonal (1, 1) is cut to about (0.71, 0.71): at speeds of 5 that gives about 3.5 on each
  // axis and a length of 5, no faster than straight ahead.
  if (value.SqrMagnitude() >= 1) value = value.Normalized();
  const MovementDataSO* speeds = _movementDataSO.Get();
  const float side = speeds ? speeds->SideMoveSpeed : 0,
              forward = speeds ? speeds->ForwardMoveSpeed : 0;
  _currentInputVector = {value.x * side, 0, value.y * forward};
  if (_currentInputVector.SqrMagnitude() >= 1e-10f)
    transform().SetRotation(
        engine::Quaternion::LookRotation(_currentInputVector, engine::Vector3::Up()));
}

void ArcadeIdleMover::PhysicsUpdate() {
  engine::RigidBody* body = _rbd.Get();
  if (!body) return;
  engine::Vector3 v = body->velocity();
  body->SetVelocity({_currentInputVector.x, v.y, _currentInputVector.z});
}

}  // namespace Stackyard::Input
