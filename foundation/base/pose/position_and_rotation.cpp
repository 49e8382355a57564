/*
 * Reads poses from transforms and moves an object to a shared pose value. The update mode picks
 * the path: a listener added at creation, or Apply run from the physics or late-frame hook. Either
 * way the pose ends in the virtual OnChange, where a subclass can alter it.
 */
#include "foundation/base/pose/position_and_rotation.h"

#include "engine/core/log.h"

namespace Kavel::Base {

PositionAndRotation::PositionAndRotation(const engine::Transform& t, engine::Space space) {
  if (space == engine::Space::World) {
    position = t.position();
    rotation = t.rotation();
  } else {
    position = t.localPosition();
    rotation = t.localRotation();
  }
}

Prs::Prs(const engine::Transform& t, engine::Space space) {
  if (space == engine::Space::World) {
    position = t.position();
    rotation = t.rotation();
    scale = t.lossyScale();
  } else {
    position = t.localPosition();
    rotation = t.localRotation();
    scale = t.localScale();
  }
}

void PositionAndRotationUpdaterBase::Describe(
    engine::TypeBuilder<PositionAndRotationUpdaterBase>& t) {
  t.Field("update", &PositionAndRotationUpdaterBase::update)
      .Field("positionAndRotation", &PositionAndRotationUpdaterBase::positionAndRotation);
}

void PositionAndRotationUpdaterBase::OnChange(PositionAndRotation posAndRot) {
  transform().SetPositionAndRotation(posAndRot.position, posAndRot.rotation);
}

// A virtual method bound to a delegate dispatches to the most derived override.
engine::Delegate<void(PositionAndRotation)> PositionAndRotationUpdaterBase::Callback() {
  return engine::Delegate<void(PositionAndRotation)>(this,
                                                     &PositionAndRotationUpdaterBase::OnChange);
}

void PositionAndRotationUpdaterBase::OnCreate() {
  // The listener is decided here once, so EventUpdate has to be set before creation; the other two
  // modes are checked again on every tick.
  if (update != UpdateType::EventUpdate) return;
  // Remembered apart from the public field, so OnDestroy unregisters from this same value even if
  // positionAndRotation has been reassigned.
  registeredOn_ = positionAndRotation;
  if (auto* value = registeredOn_.Get()) value->AddListener(Callback());
}

void PositionAndRotationUpdaterBase::OnDestroy() {
  // registeredOn_ is unset in the two polling modes, so nothing is removed there.
  if (auto* value = registeredOn_.Get()) value->RemoveListener(Callback());
  registeredOn_ = nullptr;
}

void PositionAndRotationUpdaterBase::Apply() {
  PositionAndRotationValue* value = positionAndRotation.Get();
  if (!value) {
    // Without a value there is nothing to follow; said once, not every tick.
    if (!reportedMissing_)
      engine::Log::Error(Type().name() + " on \"" + sceneObject().name() +
                         "\" has no positionAndRotation value to follow; set one in the scene");
    // Never cleared, so a value lost, restored and lost again is logged only the first time.
    reportedMissing_ = true;
    return;
  }
  OnChange(value->Value());
}

void PositionAndRotationUpdaterBase::PhysicsUpdate() {
  if (update == UpdateType::PhysicsStep) Apply();
}

void PositionAndRotationUpdaterBase::LateUpdate() {
  if (update == UpdateType::LateFrame) Apply();
}

}  // namespace Kavel::Base
