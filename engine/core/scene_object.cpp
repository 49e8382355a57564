/*
 * Builds and reshapes the tree of scene objects. Ownership sits in one list, a parent's children_
 * or a scene's roots_, while parent_, scene_ and the index fields are plain links kept in step
 * with it. A move takes the object out with TakeFromOwner and hands it to AdoptChild or
 * Scene::AdoptRoot, which set the links, then refresh the transform and the component lookups, and
 * update activation after that. Hooks can run in that late step, so the tree and the lookups must
 * already be right by then.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/core/world_lookups.h"
#include "engine/math/check.h"

namespace engine {

// The transform is wired by hand, without Attach, and takes slot 0; the destructor relies on it
// being there. transform_ is a borrowed pointer into components_.
SceneObject::SceneObject() {
  auto t = std::make_unique<Transform>();
  t->owner_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

// Components are popped one at a time because a vector's clear() does not promise an order of
// destruction.
SceneObject::~SceneObject() {
  // Children first, so that no child outlives the object its transform refers to; then the
  // components newest first, so the transform (the first) outlives every one that reads it.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

// A mark on an ancestor counts too, so a child can report true while its own flags are unset.
bool SceneObject::IsMarkedForDestruction() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o->markedForDestruction_ || o->closing_) return true;
  return false;
}

bool Component::IsMarkedForDestruction() const {
  return markedForDestruction_ || closing_ || (owner_ && owner_->IsMarkedForDestruction());
}

bool Component::IsClosing() const {
  return closing_ || (owner_ && owner_->IsClosing());
}

// The caller is the sole owner until AdoptChild or AdoptRoot takes the object; dropping the
// pointer destroys it.
std::unique_ptr<SceneObject> SceneObject::NewDetached(std::string name) {
  std::unique_ptr<SceneObject> o(new SceneObject());
  o->SetName(std::move(name));
  return o;
}

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  auto object = NewDetached(std::move(name));
  SceneObject* raw = object.get();
  if (parent) {
    parent->AdoptChild(std::move(object));
  } else {
    World::Get().activeScene().AdoptRoot(std::move(object));
  }
  return raw;
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("SetLayer: layer " + std::to_string(layer) + " is outside 0..31; kept " +
               std::to_string(layer_));
    return;
  }
  // An unchanged layer stops here, so the transform is told of real changes alone.
  if (layer == layer_) return;
  layer_ = layer;
  transform_->ObjectChanged();
}

// This sets the object's own wish. Under an inactive parent, SetActive(true) still leaves
// activeInHierarchy_ false.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Lifecycle::UpdateActivation(*this);
}

// Appends flipped objects to `changed`, parents before their children. The result tells whether
// this object flipped, not whether a descendant did.
bool SceneObject::ComputeActive(std::vector<SceneObject*>& changed, bool force) {
  // A closing object stays inactive once anything makes it look again: it is on its way out.
  bool should = !closing_ && activeSelf_ &&
                (parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->IsLive()));
  bool flipped = should != activeInHierarchy_;
  // Must be written before the children are visited, since each child reads it through parent_.
  activeInHierarchy_ = should;
  if (flipped) {
    changed.push_back(this);
    // The lists change with the flags, before any hook runs: a hook finds every object that
    // became active with it.
    ComponentLookups::SyncObject(*this);
  }
  // A child's state depends on its parent's flag and its own, so an unflipped object's subtree can
  // be skipped. `force` looks at the direct children anyway, but goes deeper only where one of
  // them flips.
  if (flipped || force)
    for (auto& c : children_) c->ComputeActive(changed, false);
  return flipped;
}

// An object counts as a child of itself; SetParent relies on this to refuse an object as its own
// parent.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

SceneObject* SceneObject::root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void SceneObject::SetScene(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetScene(scene);
}

// Leaves scene_ at the old scene on purpose for the adopters, which read it to learn where the
// object came from. Returns null when the object has no owner list or is not found in it.
std::unique_ptr<SceneObject> SceneObject::TakeFromOwner() {
  std::vector<std::unique_ptr<SceneObject>>* list =
      parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  std::vector<std::unique_ptr<SceneObject>>::iterator it;
  if (list) {
    it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
    // An owner that does not list the object means the tree is already broken; leave it be.
    if (!ENGINE_CHECK(it != list->end(), "the object stays where it is")) return nullptr;
  }
  Lifecycle::HierarchyChanged();
  // Its components leave the lists and join again at their new place once it is adopted.
  ComponentLookups::RemoveSubtree(*this);
  std::unique_ptr<SceneObject> self;
  if (list) {
    self = std::move(*it);
    // Later siblings move down one slot, so their siblingIndex_ goes stale until FastSiblingIndex
    // renumbers them.
    list->erase(it);
  }
  parent_ = nullptr;
  return self;
}

std::unique_ptr<SceneObject> SceneObject::DetachFromOwner() {
  if (closing_) {
    Log::Error("DetachFromOwner: \"" + name() + "\" is being torn down and stays where it is");
    return nullptr;
  }
  auto self = TakeFromOwner();
  // With neither parent nor scene, ComputeActive yields false, so a detached object ends up
  // inactive.
  SetScene(nullptr);
  Lifecycle::UpdateActivation(*this);
  return self;
}

void SceneObject::AdoptChild(std::unique_ptr<SceneObject> child) {
  SceneObject* raw = child.get();
  // Read before SetScene overwrites it; the last step needs to know whether the child left a
  // closing scene.
  const Scene* from = raw->scene_;
  raw->parent_ = this;
  raw->SetScene(scene_);
  raw->siblingIndex_ = static_cast<uint32_t>(children_.size());
  children_.push_back(std::move(child));
  Lifecycle::HierarchyChanged();
  raw->transform_->MarkDirty();
  // What was active and stays so is listed again at its new place (activation flips that
  // follow are listed by the activation itself).
  if (!closing_) ComponentLookups::SyncSubtree(*raw);
  if (closing_) Lifecycle::JoinClosing(*raw, "\"" + name() + "\"");
  Lifecycle::UpdateActivation(*raw);
  if (from && from->IsClosing() && !closing_ && scene_ && !scene_->IsClosing())
    Lifecycle::CreateHeldBack(*raw);
}

// Every refusal comes before TakeFromOwner, so a refused move leaves the tree untouched. Naming
// the current parent again moves the object to the end of its siblings, or does nothing for a
// root.
void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == parent_) {
    if (!parent) return;
    SetAsLastSibling();
    return;
  }
  if (closing_) {
    Log::Error("SetParent: \"" + name() + "\" is being torn down and cannot be moved");
    return;
  }
  if (parent && parent->closing_) {
    Log::Error("SetParent: \"" + name() + "\" cannot move under \"" + parent->name() +
               "\", which is being torn down");
    return;
  }
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("SetParent: \"" + name() + "\" cannot become a child of its own descendant \"" +
               parent->name() + "\"");
    return;
  }
  // The world pose has to be read while the old parent still applies.
  Vector3 position = transform_->position();
  Quaternion rotation = transform_->rotation();
  Vector3 scale = transform_->lossyScale();

  Scene* homeScene = scene_;
  std::unique_ptr<SceneObject> self = TakeFromOwner();
  if (!self) {
    Log::Error("SetParent: \"" + name() + "\" is not owned by a scene or parent");
    return;
  }
  if (parent) {
    parent->AdoptChild(std::move(self));
  } else {
    // A new root stays in the scene it was in; a child from a detached tree has none and goes to
    // the active scene.
    Scene* target = homeScene ? homeScene : &World::Get().activeScene();
    target->AdoptRoot(std::move(self));
  }
  if (keepWorldPose) {
    transform_->SetPositionAndRotation(position, rotation);
    // parent_ is the new parent by now. A world scale of 6 under a parent scale of 2 gives a local
    // 3; a parent scale of 0 keeps the 6 rather than dividing by zero.
    Vector3 parentScale = parent_ ? parent_->transform_->lossyScale() : Vector3::One();
    auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
    transform_->SetLocalScale({safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                               safeDiv(scale.z, parentScale.z)});
  }
}

// siblingIndex_ is a hint, checked against the list before use. If A leaves [A, B, C], B's hint 1
// now finds C, so all siblings are renumbered (B 0, C 1) and later calls are quick again. An
// object without an owner list gets 0.
size_t SceneObject::FastSiblingIndex() const {
  const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!list) return 0;
  if (siblingIndex_ < list->size() && (*list)[siblingIndex_].get() == this) return siblingIndex_;
  for (size_t i = 0; i < list->size(); ++i) (*list)[i]->siblingIndex_ = static_cast<uint32_t>(i);
  return siblingIndex_ < list->size() && (*list)[siblingIndex_].get() == this ? siblingIndex_ : 0;
}

namespace {
uint64_t g_componentRenumbers = 0;
}  // namespace

uint64_t SceneObject::componentRenumberCount() {
  return g_componentRenumbers;
}

// Works like FastSiblingIndex, for components. The counter grows by the entries rewritten, so
// renumbering five components adds 5.
size_t SceneObject::FastComponentIndex(const Component& c) const {
  const size_t hint = c.componentIndex_;
  if (hint < components_.size() && components_[hint].get() == &c) return hint;
  g_componentRenumbers += components_.size();
  for (size_t i = 0; i < components_.size(); ++i)
    components_[i]->componentIndex_ = static_cast<uint32_t>(i);
  return c.componentIndex_ < components_.size() && components_[c.componentIndex_].get() == &c
             ? c.componentIndex_
             : 0;
}

int SceneObject::siblingIndex() const {
  return static_cast<int>(FastSiblingIndex());
}

void SceneObject::SetSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!list) return;
  int current = siblingIndex();
  // Out-of-range positions are pulled in: among three siblings, 10 becomes 2 and -1 becomes 0.
  int target = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
  if (current == target) return;
  // The subtree leaves the lookups before the order changes and is listed again afterwards at its
  // new place.
  ComponentLookups::RemoveSubtree(*this);
  auto self = std::move((*list)[current]);
  list->erase(list->begin() + current);
  // `target` is the final position, as the object is already erased: moving A to 2 in [A, B, C, D]
  // goes through [B, C, D] to [B, C, A, D].
  list->insert(list->begin() + target, std::move(self));
  Lifecycle::HierarchyChanged();
  ComponentLookups::SyncSubtree(*this);
}

// Each part of the path picks the first direct child of that name, active or not, with no turning
// back: for "A/B" with two children named A, only the first is searched for B. An empty path gives
// nullptr.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto& c : at->children_)
      if (c->name() == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
    // Needed because npos + 1 wraps to 0, which would leave the path unshortened and look for the
    // last name again one level down.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at == this ? nullptr : const_cast<SceneObject*>(at);
}

// Takes ownership and lists the component before Refresh, so code run from there can already find
// it through the lookups.
Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->owner_ = this;
  raw->componentIndex_ = static_cast<uint32_t>(components_.size());
  components_.push_back(std::move(component));
  // A new component in a closing scene is held back (Lifecycle::HeldBack): never listed.
  if (activeInHierarchy_ && !closing_ && scene_ && scene_->lookups_ && !scene_->closing_)
    scene_->lookups_->Add(*raw);
  if (closing_) {
    Log::Warning("AddComponent: \"" + name() + "\" is being torn down; the new " +
                 raw->Type().name() + " never runs and goes with it");
    return raw;
  }
  Lifecycle::Refresh(*raw);
  return raw;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
  if (!type.IsA(Component::StaticType()) || &type == &Transform::StaticType()) {
    Log::Error("AddComponent: " + type.name() + " is not a component that can be added");
    return nullptr;
  }
  auto object = type.Create();
  if (!object) {
    Log::Error("AddComponent: " + type.name() + " is abstract");
    return nullptr;
  }
  // The downcast holds because the IsA test above let only component types through.
  return Attach(std::unique_ptr<Component>(static_cast<Component*>(object.release())));
}

// Unlike Attach, this stops after listing: no Lifecycle::Refresh is called for the component here.
void SceneObject::AttachDetached(std::unique_ptr<Component> component) {
  component->owner_ = this;
  Component* raw = component.get();
  raw->componentIndex_ = static_cast<uint32_t>(components_.size());
  components_.push_back(std::move(component));
  if (activeInHierarchy_ && !closing_ && scene_ && scene_->lookups_ && !scene_->closing_)
    scene_->lookups_->Add(*raw);
}

void SceneObject::KeepAcrossSceneLoads() {
  SceneObject* r = root();
  if (r != this) {
    Log::Warning("KeepAcrossSceneLoads works on root objects; keeping the root \"" + r->name() +
                 "\"");
  }
  World& world = World::Get();
  // Nothing to do for a root without a scene, one already kept, or one in the template store.
  if (!r->scene_ || r->scene_ == &world.keptScene() || !r->scene_->IsLive()) return;
  if (r->closing_) {
    Log::Error("KeepAcrossSceneLoads: \"" + r->name() +
               "\" is being torn down and goes with its scene");
    return;
  }
  auto self = r->TakeFromOwner();
  if (self) world.keptScene().AdoptRoot(std::move(self));
}

// The counterpart of AdoptChild for roots; keep the order of steps in the two alike.
void Scene::AdoptRoot(std::unique_ptr<SceneObject> root) {
  SceneObject* raw = root.get();
  const Scene* from = raw->scene_;
  raw->parent_ = nullptr;
  raw->SetScene(this);
  raw->siblingIndex_ = static_cast<uint32_t>(roots_.size());
  roots_.push_back(std::move(root));
  Lifecycle::HierarchyChanged();
  raw->transform_->MarkDirty();
  if (!closing_) ComponentLookups::SyncSubtree(*raw);
  if (closing_) Lifecycle::JoinClosing(*raw, "the scene \"" + name_ + "\"");
  Lifecycle::UpdateActivation(*raw);
  // Out of a closing scene (kept across scene loads by a hook of the unload): what was held
  // back under it comes to life here.
  if (from && from->closing_ && !closing_) Lifecycle::CreateHeldBack(*raw);
}

// The roots are destroyed while the scene's other members still exist, so their scene_ links stay
// valid during teardown.
Scene::~Scene() {
  roots_.clear();
}

}  // namespace engine
