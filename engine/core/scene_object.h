#pragma once
// Scene objects: the nodes of the scene tree. Each has one Transform (always its first
// component), a layer (0–31), its own active flag, children in sibling order and components in
// the order they were added. Objects are owned by their parent or, at the root, by their scene.
//
// Hierarchy order, used by every look-up and by the frame's update order: depth first, parent
// before children, siblings in order.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

class SceneObject final : public Object {
  ENGINE_TYPE(SceneObject, Object)
 public:
  // Authored events may switch an object on or off: {"target": {"ref": "shop"}, "action":
  // "SetActive", "argument": true}.
  static void Describe(TypeBuilder<SceneObject>& t) {
    t.Action("SetActive", &SceneObject::SetActive);
  }
  // A new, active object at the root of the active scene, or as the last child of `parent`.
  static SceneObject* Create(std::string name = "Object", SceneObject* parent = nullptr);
  ~SceneObject() override;

  Transform& transform() const { return *transform_; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activation runs OnCreate (first time) and OnEnable on the components that become live;
  // deactivation runs OnDisable and stops their tasks.
  void SetActive(bool active);

  Scene* scene() const { return scene_; }
  SceneObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t index) const { return children_[index].get(); }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  bool IsChildOf(const SceneObject& ancestor) const;  // true for the object itself too
  SceneObject* root();

  // Moves the object under `parent` (nullptr: a root of its scene), as the last child.
  // keepWorldPose keeps its world position, rotation and (as far as possible) scale.
  // Refused with a logged error when the object or `parent` is closing (being torn down).
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // A descendant by name, or by a path of names separated by '/': "Body/Hand".
  SceneObject* Find(std::string_view path) const;

  template <class T>
  T* AddComponent();
  Component* AddComponent(const TypeInfo& type);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Components renumbered so far, over every object: a look-up orders the components of one
  // object by their places, which are renumbered once after a change to its list and cost
  // nothing while it stays as it is, so adding N components costs O(N) (for tests).
  static uint64_t componentRenumberCount();

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // On this object or a descendant, in hierarchy order; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // On this object or its nearest ancestor that has one.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;
  // The first component (in the order added) whose type implements interface I (declared with
  // ENGINE_INTERFACE and listed by the type's Describe), or nullptr.
  template <class I>
  I* GetInterface() const;

  // Destroyed, or under an object that is, as of now: moving an object out from under a
  // destroyed parent before the frame ends saves it. Cost: the depth of the object.
  bool IsMarkedForDestruction() const;
  // Its OnDisable/OnDestroy sequence has begun (its own or an ancestor's). Such an object can no
  // longer be moved, nothing can be moved under it, and no hook runs on it again. During an
  // unload a root whose turn has not come is not closing yet (it may still be kept across scene
  // loads), but its scene is (Scene::IsClosing): nothing under it is created or enabled again.
  bool IsClosing() const { return closing_; }
  // Marks the object to live on when other scenes are loaded (moves it to the kept scene).
  void KeepAcrossSceneLoads();

  // For loaders: a new object that belongs to no scene yet (inactive until adopted by one).
  static std::unique_ptr<SceneObject> NewDetached(std::string name = "Object");
  // For loaders: attaches a component to an object outside any scene, without hooks.
  void AttachDetached(std::unique_ptr<Component> component);
  // A deep copy outside any scene: objects and components are made anew and every described
  // field is copied; references into the copied tree are remapped through `ctx`. No hooks run.
  static std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original, CopyContext& ctx);
  // Takes the object out of its parent or scene; the caller owns it (it is inactive meanwhile).
  // Returns nothing for a closing object, which stays where it is until it is freed.
  std::unique_ptr<SceneObject> DetachFromOwner();
  // Makes `child` the last child of this object and runs the hooks its activation calls for.
  void AdoptChild(std::unique_ptr<SceneObject> child);

  // Calls f(object) for this object and every descendant in hierarchy order.
  template <class F>
  void ForEachInHierarchy(F&& f, bool includeInactive = true) {
    if (!includeInactive && !activeInHierarchy_) return;
    f(*this);
    for (size_t i = 0; i < children_.size(); ++i)
      children_[i]->ForEachInHierarchy(f, includeInactive);
  }

 private:
  friend class World;
  friend class Scene;
  friend class Lifecycle;
  friend class Transform;
  friend class FileReader;
  friend class ComponentLookups;
  SceneObject();
  // siblingIndex() in O(1) while the sibling list is unchanged (renumbered once after a change).
  size_t FastSiblingIndex() const;
  // The place of `c` among this object's components, in O(1) while the list is unchanged
  // (renumbered once after a change), so ordering the components of one object costs no walk.
  size_t FastComponentIndex(const Component& c) const;
  Component* Attach(std::unique_ptr<Component> component);
  std::unique_ptr<SceneObject> TakeFromOwner();  // no hooks: the caller re-adopts at once
  bool ComputeActive(std::vector<SceneObject*>& changed, bool force);
  void SetScene(Scene* scene);

  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool markedForDestruction_ = false;  // Destroy was called on this very object
  bool closing_ = false;
  bool freeing_ = false;               // torn down and about to leave its list
  mutable uint32_t siblingIndex_ = 0;  // a hint: checked against the list before use
};

// ---- templates ----------------------------------------------------------------------------

template <class T>
T* SceneObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>);
  return static_cast<T*>(Attach(std::make_unique<T>()));
}

// Type tests compare type ids (reflection.h's Cast); only a type without a description of its
// own falls back to dynamic_cast.
template <class T>
T* SceneObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = Cast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = Cast<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto& child : children_)
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  const_cast<SceneObject*>(this)->ForEachInHierarchy(
      [&](SceneObject& o) {
        for (auto& c : o.components_)
          if (auto* t = Cast<T>(c.get())) out.push_back(t);
      },
      includeInactive);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (auto* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInParent(bool includeInactive) const {
  std::vector<T*> out;
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    for (auto* t : o->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

template <class I>
I* SceneObject::GetInterface() const {
  const TypeInfo& iface = I::StaticType();
  for (auto& c : components_)
    if (void* found = c->Type().CastToInterface(*c, iface)) return static_cast<I*>(found);
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return owner_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return owner_->GetComponentInParent<T>(includeInactive);
}
template <class I>
I* Component::GetInterface() const {
  return owner_->GetInterface<I>();
}

}  // namespace engine
