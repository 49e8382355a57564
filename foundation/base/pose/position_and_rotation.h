#pragma once
// Pose records, the shared pose value, and the components that follow it.
//
// One component writes a pose into a PositionAndRotationValue (the player does, every physics
// step); updaters read it and put their own object there: late in every frame, on every
// physics step, or at the moment the value is written.

#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "foundation/base/values/base_value.h"

namespace Kavel::Base {

// A world or local position with a rotation. Default: all seven floats 0 (the rotation too).
struct PositionAndRotation {
  engine::Vector3 position;
  engine::Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f};

  PositionAndRotation() = default;
  PositionAndRotation(engine::Vector3 position, engine::Quaternion rotation)
      : position(position), rotation(rotation) {}
  // World: the world position and rotation; local: relative to the parent.
  PositionAndRotation(const engine::Transform& t, engine::Space space);
  bool operator==(const PositionAndRotation&) const = default;
  static void Describe(engine::StructBuilder<PositionAndRotation>& s) {
    s.Field("position", &PositionAndRotation::position)
        .Field("rotation", &PositionAndRotation::rotation);
  }
};

// Position, rotation and scale. Default: all zeros.
struct Prs {
  engine::Vector3 position;
  engine::Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f};
  engine::Vector3 scale;

  Prs() = default;
  Prs(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 scale)
      : position(position), rotation(rotation), scale(scale) {}
  // World: world position, world rotation and the world (lossy) scale; local: the local three.
  Prs(const engine::Transform& t, engine::Space space);
  bool operator==(const Prs&) const = default;
};

class PositionAndRotationValue : public BaseValue<PositionAndRotation> {
  ENGINE_TYPE(PositionAndRotationValue, BaseValue<PositionAndRotation>)
};
class PositionAndRotationValueListener
    : public BaseValueListener<PositionAndRotation, PositionAndRotationValue> {
  ENGINE_TYPE(PositionAndRotationValueListener,
              BaseValueListener<PositionAndRotation, PositionAndRotationValue>)
};

// Puts its object at the pose of `positionAndRotation`. LateFrame and PhysicsStep apply the
// stored value on every tick, written or not (a never-written value is the zero pose with the
// all-zero rotation, passed on unchanged). EventUpdate registers at creation and unregisters at
// destruction, so a disabled updater in that mode still follows every write.
class PositionAndRotationUpdaterBase : public engine::Behaviour {
  ENGINE_TYPE(PositionAndRotationUpdaterBase, engine::Behaviour)
 public:
  enum class UpdateType : int32_t {
    LateFrame = 0,    // late in every frame, after all per-frame updates
    PhysicsStep = 1,  // on every physics step
    EventUpdate = 2,  // at once, whenever the value is written
  };
  static void Describe(engine::TypeBuilder<PositionAndRotationUpdaterBase>& t);

  UpdateType update = UpdateType::LateFrame;
  engine::Ref<PositionAndRotationValue> positionAndRotation;

  // Default: world position and rotation set in one operation.
  virtual void OnChange(PositionAndRotation posAndRot);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void PhysicsUpdate() override;
  void LateUpdate() override;

 private:
  void Apply();
  engine::Delegate<void(PositionAndRotation)> Callback();
  engine::Ref<PositionAndRotationValue> registeredOn_;
  bool reportedMissing_ = false;
};

}  // namespace Kavel::Base

template <>
struct engine::EnumNames<Kavel::Base::PositionAndRotationUpdaterBase::UpdateType> {
  using U = Kavel::Base::PositionAndRotationUpdaterBase::UpdateType;
  static constexpr std::pair<const char*, U> entries[] = {{"LateFrame", U::LateFrame},
                                                          {"PhysicsStep", U::PhysicsStep},
                                                          {"EventUpdate", U::EventUpdate}};
};
