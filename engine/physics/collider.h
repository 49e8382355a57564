#pragma once
// Colliders: the shapes physics sees. A collider on an object with a RigidBody, or below one,
// is part of the nearest such body; any other collider is static (it still follows its
// transform if code moves it). A trigger collider takes no part in collisions: it reports the
// solid colliders that overlap it through OnTriggerEnter / Stay / Exit (see physics_world.h).
//
// The collider's layer is its object's layer. Sizes are in the object's local units: the
// shape is scaled by the transform's world scale when the collider joins the physics world (a
// later scale change is picked up the next time it does, e.g. on disable and enable).
//
// Colliders join the physics world in OnEnable and leave it in OnDisable, so disabling one,
// or deactivating or destroying its object, ends its trigger contacts with an exit.

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"

namespace engine {

class RigidBody;
class PhysicsWorld;
struct ColliderRecord;

// What the physics world builds a collider's shape from (world-scaled units).
struct ShapeDescription {
  enum class Kind { Box, Sphere, Capsule } kind = Kind::Box;
  Vector3 halfExtents;  // box
  float radius = 0;     // sphere, capsule
  float height = 0;     // capsule: the whole height, both caps included
  int axis = 1;         // capsule: 0 x, 1 y, 2 z
};

class Collider : public Behaviour {
  ENGINE_TYPE(Collider, Behaviour)
 public:
  static void Describe(TypeBuilder<Collider>& t) {
    t.Field("center", &Collider::center_)
        .Range(-1e5, 1e5)
        .Field("isTrigger", &Collider::isTrigger_);
  }
  ~Collider() override;

  Vector3 center() const { return center_; }  // in the object's local space
  void SetCenter(Vector3 center);
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  int layer() const { return sceneObject().layer(); }
  // The body this collider is part of (its own object's or the nearest ancestor's), or nullptr
  // for a static collider. Valid while the collider is enabled.
  RigidBody* attachedBody() const;
  // Whether the collider is in the physics world now.
  bool IsInWorld() const { return record_ != nullptr; }
  // The world position of the centre.
  Vector3 WorldCenter() const { return transform().TransformPoint(center_); }

  virtual ShapeDescription Shape(Vector3 worldScale) const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Changed();  // size or centre edited while in the world: rebuilds the shape

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldState;
  Vector3 center_;
  bool isTrigger_ = false;
  ColliderRecord* record_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

class BoxCollider : public Collider {
  ENGINE_TYPE(BoxCollider, Collider)
 public:
  static void Describe(TypeBuilder<BoxCollider>& t) {
    t.Field("size", &BoxCollider::size_).Range(0, 1e5);
  }
  Vector3 size() const { return size_; }  // whole size along the object's axes, default 1×1×1
  void SetSize(Vector3 size);
  ShapeDescription Shape(Vector3 worldScale) const override;

 private:
  Vector3 size_{1.0f, 1.0f, 1.0f};
};

class SphereCollider : public Collider {
  ENGINE_TYPE(SphereCollider, Collider)
 public:
  static void Describe(TypeBuilder<SphereCollider>& t) {
    t.Field("radius", &SphereCollider::radius_).Range(0, 1e5);
  }
  float radius() const { return radius_; }  // default 0.5; scaled by the largest world scale axis
  void SetRadius(float radius);
  ShapeDescription Shape(Vector3 worldScale) const override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  ENGINE_TYPE(CapsuleCollider, Collider)
 public:
  static void Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius_)
        .Range(0, 1e5)
        .Field("height", &CapsuleCollider::height_)
        .Range(0, 1e5)
        .Field("direction", &CapsuleCollider::direction_);
  }
  float radius() const { return radius_; }      // default 0.5
  float height() const { return height_; }      // whole height with both caps, default 2
  int direction() const { return direction_; }  // axis: 0 x, 1 y (default), 2 z
  void SetRadius(float radius);
  void SetHeight(float height);
  void SetDirection(int axis);
  ShapeDescription Shape(Vector3 worldScale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
