#pragma once
// Conveniences on transforms, components, scene objects, colliders, bodies and renderers.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/renderer.h"
#include "foundation/base/math/box.h"

namespace Kavel::Base {

struct TransformExtensions {
  // The T on the direct child named `name`, or nullptr.
  template <class T>
  static T* Find(const engine::Transform& t, std::string_view name) {
    for (auto& child : t.sceneObject().children())
      if (child->name() == name) return child->GetComponent<T>();
    return nullptr;
  }
  // The sorting layer of every renderer on an active object at or below `trans`.
  static void SetSortingLayerRecursive(engine::Transform& trans, const std::string& name) {
    for (engine::Renderer* r : trans.sceneObject().GetComponentsInChildren<engine::Renderer>(false))
      r->sortingLayerName = name;
  }
  // The physics layer of the object and all its descendants, depth first.
  static void SetLayerRecursive(engine::Transform& trans, int layer) {
    trans.sceneObject().ForEachInHierarchy([&](engine::SceneObject& o) { o.SetLayer(layer); });
  }
  static void SetLocalScaleX(engine::Transform& trans, float x) {
    engine::Vector3 s = trans.localScale();
    trans.SetLocalScale({x, s.y, s.z});
  }
  // trans's local position and rotation become other's world position and rotation.
  static void SetLocalPositionAndRotation(engine::Transform& trans,
                                          const engine::Transform& other) {
    trans.SetLocalPositionAndRotation(other.position(), other.rotation());
  }
  static void SetPositionAndRotation(engine::Transform& trans, const engine::Transform& other) {
    trans.SetPositionAndRotation(other.position(), other.rotation());
  }
};

struct ComponentExtensions {
  // The T of the first direct child that has one.
  template <class T>
  static T* GetComponentInDirectChildren(const engine::Component& c) {
    for (auto& child : c.sceneObject().children())
      if (T* t = child->GetComponent<T>()) return t;
    return nullptr;
  }
  // One T per direct child that has one, in child order.
  template <class T>
  static std::vector<T*> GetComponentsInDirectChildren(const engine::Component& c) {
    std::vector<T*> out;
    for (auto& child : c.sceneObject().children())
      if (T* t = child->GetComponent<T>()) out.push_back(t);
    return out;
  }
  template <class T>
  static bool TryGetComponentInParent(const engine::Component& c, T*& value,
                                      bool includeInactive = false) {
    value = c.GetComponentInParent<T>(includeInactive);
    return value != nullptr;
  }
  template <class T>
  static bool TryGetComponentInChildren(const engine::Component& c, T*& value,
                                        bool includeInactive = false) {
    value = c.GetComponentInChildren<T>(includeInactive);
    return value != nullptr;
  }
  static bool CompareLayer(const engine::Component& c, int layer) {
    return c.sceneObject().layer() == layer;
  }
  template <class T>
  static bool HasComponent(const engine::Component& c) {
    return c.GetComponent<T>() != nullptr;
  }
};

struct SceneObjectExtensions {
  template <class T>
  static T* AddOrGetComponent(engine::SceneObject& o) {
    if (T* t = o.GetComponent<T>()) return t;
    return o.AddComponent<T>();
  }
};

struct ColliderExtension {
  // The T on the object of the body the collider belongs to; false without a body or a T.
  template <class T>
  static bool TryGetComponentOnBody(const engine::Collider& c, T*& value) {
    engine::RigidBody* body = c.attachedBody();
    value = body ? body->GetComponent<T>() : nullptr;
    return value != nullptr;
  }
};

struct BoxColliderExtensions {
  // The collider as a world box: centre transformed, size × world scale / 2, world rotation.
  static Box GetWorldBox(const engine::BoxCollider& collider) {
    const engine::Transform& t = collider.transform();
    return Box(t.TransformPoint(collider.center()),
               engine::Vector3::Scale(collider.size(), t.lossyScale()) * 0.5f, t.rotation());
  }
};

struct RigidBodyExtensions {
  // Velocity × (1 - drag × physics step), per component.
  static void ApplyDrag(engine::RigidBody& body, float drag) {
    body.SetVelocity(body.velocity() * (1 - drag * engine::Time::PhysicsStep()));
  }
};

}  // namespace Kavel::Base
