// Copies of objects, and loading scenes.
#include <typeinfo>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

using ComponentPairs = std::vector<std::pair<const Component*, Component*>>;

std::unique_ptr<SceneObject> CloneStructure(const SceneObject& source, CopyContext& ctx,
                                            ComponentPairs& pairs) {
  auto copy = SceneObject::NewDetached(source.name());
  copy->SetLayer(source.layer());
  if (!source.activeSelf()) copy->SetActive(false);  // detached: no hooks run
  ctx.Map(&source, copy.get());
  for (auto& c : source.components()) {
    if (c.get() == &source.transform()) {
      ctx.Map(c.get(), &copy->transform());
      pairs.push_back({c.get(), &copy->transform()});
      continue;
    }
    auto made = c->Type().Create();
    const Component& original = *c;
    const Object* madeRaw = made.get();
    if (!madeRaw || typeid(*madeRaw) != typeid(original)) {
      throw std::logic_error(std::string("cannot copy a component of C++ type ") + typeid(original).name() +
                             ": it lacks its own ENGINE_TYPE declaration");
    }
    auto* raw = static_cast<Component*>(made.release());
    copy->AttachDetached(std::unique_ptr<Component>(raw));
    ctx.Map(c.get(), raw);
    pairs.push_back({c.get(), raw});
  }
  for (auto& child : source.children()) {
    auto childCopy = CloneStructure(*child, ctx, pairs);
    copy->AdoptChild(std::move(childCopy));
  }
  return copy;
}

}  // namespace

std::unique_ptr<SceneObject> SceneObject::CloneDetached(const SceneObject& original, CopyContext& ctx) {
  ComponentPairs pairs;
  auto copy = CloneStructure(original, ctx, pairs);
  for (auto& pair : pairs) {
    const Component* source = pair.first;
    Component* target = pair.second;
    source->Type().ForEachField([&](const FieldInfo& f) { f.copy(*source, *target, ctx); });
  }
  copy->transform().MarkDirty();
  return copy;
}

SceneObject* World::Instantiate(const SceneObject& original, SceneObject* parent) {
  CopyContext ctx;
  auto copy = SceneObject::CloneDetached(original, ctx);
  SceneObject* raw = copy.get();
  if (parent) {
    parent->AdoptChild(std::move(copy));
  } else {
    activeScene().AdoptRoot(std::move(copy));
  }
  return raw;
}

SceneObject* World::Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                SceneObject* parent) {
  CopyContext ctx;
  auto copy = SceneObject::CloneDetached(original, ctx);
  SceneObject* raw = copy.get();
  // The pose is in place before the copy's hooks run.
  if (parent) {
    Transform& p = parent->transform();
    copy->transform().SetLocalPositionAndRotation(p.InverseTransformPoint(position),
                                                  Quaternion::Inverse(p.rotation()) * rotation);
    parent->AdoptChild(std::move(copy));
  } else {
    copy->transform().SetLocalPositionAndRotation(position, rotation);
    activeScene().AdoptRoot(std::move(copy));
  }
  return raw;
}

SceneObject* Instantiate(const SceneObject& original, SceneObject* parent) {
  return World::Get().Instantiate(original, parent);
}
SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         SceneObject* parent) {
  return World::Get().Instantiate(original, position, rotation, parent);
}

Component* detail::MatchingComponent(const SceneObject& originalRoot, const Component& original,
                                     SceneObject& copyRoot) {
  std::vector<int> path;
  for (const SceneObject* o = &original.sceneObject(); o != &originalRoot; o = o->parent())
    path.push_back(o->siblingIndex());
  SceneObject* at = &copyRoot;
  for (auto it = path.rbegin(); it != path.rend(); ++it) at = at->child(static_cast<size_t>(*it));
  const auto& comps = original.sceneObject().components();
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i].get() == &original) return at->components()[i].get();
  return nullptr;
}

// ---- scenes -----------------------------------------------------------------------------------

void World::LoadScene(const std::string& name) {
  if (inFrame_) {
    pendingSceneLoad_ = name;
    return;
  }
  PerformSceneLoad(name);
}

void World::UnloadLoadedScenes() {
  Lifecycle::HierarchyChanged();
  for (auto& s : scenes_)
    for (auto& r : s->roots_) Lifecycle::TearDown(*r);
  scenes_.clear();
  activeScene_ = nullptr;
}

void World::PerformSceneLoad(const std::string& name) {
  auto roots = content_->ReadScene(name);  // a bad file throws before anything is unloaded
  UnloadLoadedScenes();
  scenes_.push_back(std::make_unique<Scene>(name, Scene::Kind::Loaded));
  activeScene_ = scenes_.back().get();
  std::vector<SceneObject*> raw;
  for (auto& r : roots) {
    raw.push_back(r.get());
    r->parent_ = nullptr;
    r->SetScene(activeScene_);
    activeScene_->roots_.push_back(std::move(r));
  }
  Lifecycle::UpdateActivation(raw);
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(const std::string& name) {
  auto load = std::make_unique<AsyncLoad>();
  load->name = name;
  load->operation = std::make_shared<AsyncOperation>();
  auto op = load->operation;
  asyncLoads_.push_back(std::move(load));
  return op;
}

// At a frame's end: the first frame reads the scene (progress 0.9), the next one replaces the
// loaded scenes with it and finishes the operation.
void World::AdvanceSceneLoads() {
  if (asyncLoads_.empty()) return;
  AsyncLoad& load = *asyncLoads_.front();
  if (load.stage == 0) {
    try {
      load.roots = content_->ReadScene(load.name);
    } catch (const ContentError& e) {
      Log::Error(std::string("scene \"") + load.name + "\" could not be loaded: " + e.what());
      asyncLoads_.erase(asyncLoads_.begin());
      return;
    }
    load.operation->SetProgress(0.9f);
    load.stage = 1;
    return;
  }
  UnloadLoadedScenes();
  scenes_.push_back(std::make_unique<Scene>(load.name, Scene::Kind::Loaded));
  activeScene_ = scenes_.back().get();
  std::vector<SceneObject*> raw;
  for (auto& r : load.roots) {
    raw.push_back(r.get());
    r->SetScene(activeScene_);
    activeScene_->roots_.push_back(std::move(r));
  }
  auto op = load.operation;
  asyncLoads_.erase(asyncLoads_.begin());
  Lifecycle::UpdateActivation(raw);
  op->Finish();
}

}  // namespace engine
