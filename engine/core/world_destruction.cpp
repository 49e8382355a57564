// Destroying objects and components: marked now, torn down and freed at the frame's end.

#include <algorithm>
#include <vector>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// ---- destruction ------------------------------------------------------------------------------

void World::Destroy(Object* object) {
  if (!object) return;
  if (auto* o = Cast<SceneObject>(object)) {
    // Only the object itself is marked: its children go with it if they are still below it when
    // the frame ends, and one moved out before then lives on.
    if (o->markedForDestruction_ || o->closing_) return;
    o->markedForDestruction_ = true;
    destroyQueue_.push_back(o->handle());
    return;
  }
  if (auto* c = Cast<Component>(object)) {
    if (Cast<Transform>(c)) {
      Log::Error(
          "Destroy: a transform cannot be destroyed on its own; destroy its object instead (\"" +
          c->sceneObject().name() + "\")");
      return;
    }
    if (c->markedForDestruction_ || c->IsClosing()) return;
    c->markedForDestruction_ = true;
    destroyQueue_.push_back(c->handle());
    return;
  }
  Log::Error("Destroy: " + object->Type().name() + " \"" + object->name() +
             "\" is neither a scene object nor a component");
}

void World::FlushDestroyed() {
  if (inFrame_ || Lifecycle::InHook()) {
    Log::Warning(
        "FlushDestroyed inside a frame or a hook does nothing: destruction happens at the frame's "
        "end");
    return;
  }
  DestroyQueued();
  RunPendingSceneLoad();
}

void World::DestroyQueued() {
  if (flushing_)
    return;  // asked from a hook of this very flush, which goes on until the queue is empty
  // Hooks' errors are caught; should anything else escape, the flags still drop.
  struct Flushing {
    bool& flag;
    explicit Flushing(bool& f) : flag(f) { flag = true; }
    ~Flushing() { flag = false; }
  } flushing(flushing_);
  BusyScope busy(busy_);
  std::vector<ObjectHandle> batch, tornDown;
  while (!destroyQueue_.empty()) {
    batch.clear();
    batch.swap(destroyQueue_);
    tornDown.clear();
    for (auto h : batch) {
      Object* obj = Object::Resolve(h);
      if (!obj) continue;  // went with a parent destroyed earlier
      if (auto* o = Cast<SceneObject>(obj)) {
        if (o->closing_) continue;  // torn down already, with an ancestor destroyed in this batch
        Lifecycle::TearDown(*o);
        tornDown.push_back(h);
      } else {
        auto* c = static_cast<Component*>(obj);
        if (c->IsClosing()) continue;
        Lifecycle::TearDown(*c);
        auto& list = c->owner_->components_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
        if (it == list.end()) continue;
        std::unique_ptr<Component> dying = std::move(*it);
        list.erase(it);
        Lifecycle::HierarchyChanged();
      }
    }
    FreeTornDown(tornDown);
  }
}

// Takes the torn-down objects out of their parents' and scenes' lists, each list compacted once,
// so destroying many siblings costs one pass over their list rather than one search each.
void World::FreeTornDown(const std::vector<ObjectHandle>& objects) {
  if (objects.empty()) return;
  for (auto h : objects)
    if (auto* o = static_cast<SceneObject*>(Object::Resolve(h))) o->freeing_ = true;
  std::vector<std::unique_ptr<SceneObject>> dying;
  for (auto h : objects) {
    auto* o = static_cast<SceneObject*>(Object::Resolve(h));
    if (!o) continue;  // freed with its list's owner, or with an earlier compaction
    if (!o->parent_ && !o->scene_) continue;
    auto& list = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->freeing_)
        dying.push_back(std::move(list[i]));
      else
        list[kept++] = std::move(list[i]);
    }
    list.resize(kept);
    Lifecycle::HierarchyChanged();
    // The list is whole again before any destructor runs.
    dying.clear();
  }
}

void Destroy(Object* object) {
  World::Get().Destroy(object);
}

}  // namespace engine
