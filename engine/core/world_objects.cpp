// Copies of objects, and loading scenes.
#include <algorithm>
#include <typeinfo>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

using ComponentPairs = std::vector<std::pair<const Component*, Component*>>;

// One object's copy: name, layer, own active flag and fresh components of the same types.
std::unique_ptr<SceneObject> CloneOne(const SceneObject& source, CopyContext& ctx,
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
      throw std::logic_error(std::string("cannot copy a component of C++ type ") +
                             typeid(original).name() +
                             ": it lacks its own ENGINE_TYPE declaration");
    }
    auto* raw = static_cast<Component*>(made.release());
    copy->AttachDetached(std::unique_ptr<Component>(raw));
    ctx.Map(c.get(), raw);
    pairs.push_back({c.get(), raw});
  }
  return copy;
}

// The copied tree, made in hierarchy order with a stack of its own: a chain thousands of levels
// deep copies like a wide tree.
std::unique_ptr<SceneObject> CloneStructure(const SceneObject& source, CopyContext& ctx,
                                            ComponentPairs& pairs) {
  auto top = CloneOne(source, ctx, pairs);
  struct Pending {
    const SceneObject* source;
    SceneObject* copy;
  };
  std::vector<Pending> stack{{&source, top.get()}};
  while (!stack.empty()) {
    Pending at = stack.back();
    stack.pop_back();
    const auto& children = at.source->children();
    size_t first = stack.size();
    for (auto& child : children) {
      auto childCopy = CloneOne(*child, ctx, pairs);
      SceneObject* raw = childCopy.get();
      at.copy->AdoptChild(std::move(childCopy));
      stack.push_back({child.get(), raw});
    }
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
  }
  return top;
}

}  // namespace

std::unique_ptr<SceneObject> SceneObject::CloneDetached(const SceneObject& original,
                                                        CopyContext& ctx) {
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
  if (shuttingDown_) {
    Log::Warning("LoadScene(\"" + name + "\") while the world is being destroyed is ignored");
    return;
  }
  // A hook must not see its own object freed under it: from inside one the load waits for the
  // end of what is running (the frame, or the walk of an unload, flush or application event; a
  // hook run by anything else between frames waits for the next frame's end).
  if (inFrame_ || busy_ > 0 || Lifecycle::InHook()) {
    pendingSceneLoad_ = name;
    return;
  }
  PerformSceneLoad(name);
  RunPendingSceneLoad();
}

void World::RunPendingSceneLoad() {
  while (!pendingSceneLoad_.empty() && !inFrame_ && busy_ == 0 && !Lifecycle::InHook() &&
         !shuttingDown_) {
    std::string name;
    name.swap(pendingSceneLoad_);
    PerformSceneLoad(name);
  }
}

void World::UnloadLoadedScenes() {
  Lifecycle::HierarchyChanged();
  // Every loaded scene closes before any hook runs.
  for (auto& s : scenes_) s->closing_ = true;
  for (size_t i = 0; i < scenes_.size(); ++i) TearDownRoots(*scenes_[i]);
  scenes_.clear();
  activeScene_ = nullptr;
}

void World::InstallScene(const std::string& name, std::vector<std::unique_ptr<SceneObject>> roots) {
  activeScene_ = NewLoadedScene(name);
  std::vector<SceneObject*> raw;
  for (auto& r : roots) {
    raw.push_back(r.get());
    r->parent_ = nullptr;
    r->siblingIndex_ = static_cast<uint32_t>(activeScene_->roots_.size());
    r->SetScene(activeScene_);
    activeScene_->roots_.push_back(std::move(r));
  }
  Lifecycle::HierarchyChanged();
  Lifecycle::UpdateActivation(raw);
}

void World::PerformSceneLoad(const std::string& name) {
  auto roots = content_->ReadScene(name);  // a bad file throws before anything is unloaded
  BusyScope busy(busy_);
  UnloadLoadedScenes();
  InstallScene(name, std::move(roots));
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
  auto roots = std::move(load.roots);
  auto op = load.operation;
  std::string name = load.name;
  asyncLoads_.erase(asyncLoads_.begin());
  {
    BusyScope busy(busy_);
    UnloadLoadedScenes();
    InstallScene(name, std::move(roots));
  }
  // The callback is game code, failing like a listener: logged, and the frame goes on.
  try {
    op->Finish();
  } catch (const std::exception& e) {
    Log::Error("the completed callback of loading scene \"" + name + "\" failed: " + e.what());
  } catch (...) {
    Log::Error("the completed callback of loading scene \"" + name + "\" failed: an unknown error");
  }
}

}  // namespace engine
