/*
 * Setters store a value and call Changed, which asks the physics world for a rebuild only while
 * the collider has a record there; otherwise the value waits until OnEnable adds it. Shape turns
 * local sizes into world-scaled ones, taking absolute values so that mirrored scales still give
 * positive dimensions.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/detail/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

Collider::~Collider() {
  if (record_ && world_) world_->Remove(*this);
}

void Collider::OnEnable() {
  PhysicsWorld::Of(World::Get()).Add(*this);
}

void Collider::OnDisable() {
  if (record_ && world_) world_->Remove(*this);
}

void Collider::Changed() {
  if (record_ && world_) world_->Rebuild(*this);
}

void Collider::SetCenter(Vector3 center) {
  center_ = center;
  Changed();
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  Changed();
}

// Also null once its body has left, until the collider is rehomed before the next step or query.
RigidBody* Collider::attachedBody() const {
  return record_ && record_->body ? record_->body->body : nullptr;
}

void BoxCollider::SetSize(Vector3 size) {
  size_ = size;
  Changed();
}

ShapeDescription BoxCollider::Shape(Vector3 s) const {
  ShapeDescription d;
  d.kind = ShapeDescription::Kind::Box;
  d.halfExtents = {std::abs(size_.x * s.x) * 0.5f, std::abs(size_.y * s.y) * 0.5f,
                   std::abs(size_.z * s.z) * 0.5f};
  return d;
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  Changed();
}

ShapeDescription SphereCollider::Shape(Vector3 s) const {
  ShapeDescription d;
  d.kind = ShapeDescription::Kind::Sphere;
  // A sphere stays round: radius 0.5 at scale (1, -4, 2) gives 2.
  d.radius = std::abs(radius_) * std::max(std::abs(s.x), std::max(std::abs(s.y), std::abs(s.z)));
  return d;
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  Changed();
}
void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  Changed();
}
void CapsuleCollider::SetDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  Changed();
}

ShapeDescription CapsuleCollider::Shape(Vector3 s) const {
  ShapeDescription d;
  d.kind = ShapeDescription::Kind::Capsule;
  // The reflected field can bypass SetDirection's clamp, and a[d.axis] must stay in bounds.
  d.axis = std::clamp(direction_, 0, 2);
  float a[3] = {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != d.axis) across = std::max(across, a[i]);
  d.radius = std::abs(radius_) * across;
  // Never shorter than its two caps: radius 0.5, height 2 along y at scale (3, 1, 1) gives radius
  // 1.5, height 3.
  d.height = std::max(std::abs(height_) * a[d.axis], 2 * d.radius);
  return d;
}

}  // namespace engine
