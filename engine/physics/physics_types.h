#pragma once
// Small value types shared by the physics components and queries.

#include <cstdint>
#include <utility>

#include "engine/core/reflection.h"
#include "engine/math/vector3.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

// How AddForce / AddTorque treat their vector.
enum class ForceMode {
  Force,           // mass × distance / s², spread over the coming physics step
  Acceleration,    // distance / s², spread over the coming physics step, mass ignored
  Impulse,         // mass × distance / s, applied at once
  VelocityChange,  // distance / s, applied at once, mass ignored
};

// Whether a query reports trigger colliders.
enum class QueryTriggers {
  UseSettings,  // the physics settings' queriesHitTriggers
  Ignore,
  Include,
};

// Every layer: the default layer mask of queries and sensors.
inline constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;

// One result of a ray, sweep or overlap query. The pointers stay valid until the end of the
// frame (destruction is deferred), not across frames.
struct PhysicsHit {
  Collider* collider = nullptr;
  Vector3 point;            // world point of contact
  Vector3 normal;           // world surface normal at the point, facing the query
  float distance = 0;       // along the ray or sweep; 0 for a shape that overlapped at the start
  RigidBody* body() const;  // the body the collider belongs to, or nullptr
  SceneObject* sceneObject() const;
};

template <>
struct EnumNames<ForceMode> {
  static constexpr std::pair<const char*, ForceMode> entries[] = {
      {"Force", ForceMode::Force},
      {"Acceleration", ForceMode::Acceleration},
      {"Impulse", ForceMode::Impulse},
      {"VelocityChange", ForceMode::VelocityChange}};
};

template <>
struct EnumNames<QueryTriggers> {
  static constexpr std::pair<const char*, QueryTriggers> entries[] = {
      {"UseSettings", QueryTriggers::UseSettings},
      {"Ignore", QueryTriggers::Ignore},
      {"Include", QueryTriggers::Include}};
};

}  // namespace engine
