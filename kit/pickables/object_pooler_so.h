#pragma once
// A pool of reusable objects of one component type, shared as a data asset so any component of
// any scene takes from and returns to the same pool. Idle objects are deactivated, never
// destroyed (unless the pool is over its bound), and stay where they were left.
//
//   Pickable* p = pool->TakeFromPool();   // active: reused (idle longest) or a new copy
//   …
//   pool->PutBackToPool(p);               // deactivated and queued; do not use it afterwards
//
// The queue keeps at most _maxSize + 1 idle objects: a return finding more than _maxSize idle
// ones destroys the returned object. Objects out of the pool are neither counted nor limited.
// Taking and returning allocate nothing once the queue has grown to its working size.
//
// A pool loaded from content names its template (a pool file without "_behaviour" is a load
// error naming the file), and its _maxSize is 0 to MAX_SIZE (a value outside is refused).

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace Stackyard::Pickables {

template <class T>
class ObjectPoolerSO : public engine::Asset {
  ENGINE_GENERIC_TYPE(ObjectPoolerSO, "Stackyard.Pickables.ObjectPoolerSO", engine::Asset)
 public:
  static constexpr int MAX_SIZE = 1000000;  // idle objects kept; far beyond any scene's needs

  static void Describe(engine::TypeBuilder<ObjectPoolerSO>& t) {
    t.Field("_maxSize", &ObjectPoolerSO::_maxSize)
        .Range(0, MAX_SIZE)
        .Field("_behaviour", &ObjectPoolerSO::_behaviour);
  }

  // An active object: the one idle longest, wherever it was left, or a new copy of the template
  // at the template's own pose with no parent. The caller places it. None (with an error line)
  // when the pool has no template, even while idle objects wait: the template is what the pool
  // hands out (a pickable's type is told by it), so without one the idle objects stay idle
  // until a template is set again.
  virtual T* TakeFromPool() {
    if (!_behaviour) {
      engine::Log::Error("Pool " + PoolName() + " has no template (_behaviour): it hands " +
                         "nothing out" + (count_ > 0 ? ", not even its idle objects" : ""));
      return nullptr;
    }
    while (count_ > 0) {
      engine::Ref<T> front = queue_[head_];
      queue_[head_] = nullptr;
      head_ = (head_ + 1) % queue_.size();
      --count_;
      if (T* t = front.Get()) {  // an idle object may have gone with its parent meanwhile
        t->sceneObject().SetActive(true);
        return t;
      }
    }
    T* made = MakeNew();
    if (made) OnMade(*made);
    return made;
  }

  // Takes an object back. An object that is already idle here is refused with an error line:
  // queued twice, it would be handed to two callers.
  void PutBackToPool(T* t) {
    if (!t) return;
    engine::SceneObject& object = t->sceneObject();
    if (!object.activeSelf() && IsIdle(t)) {
      engine::Log::Error("Pool " + PoolName() + " refused " + object.name() +
                         ": it is already idle in the pool (returned twice)");
      return;
    }
    if (count_ > static_cast<size_t>(_maxSize < 0 ? 0 : _maxSize)) {
      engine::Destroy(&object);
      return;
    }
    engine::tween::KillAllOf(&t->transform());
    object.SetActive(false);
    Push(t);
  }

  // For pools built in code; content sets both fields.
  void Setup(T* templateObject, int maxSize) {
    _behaviour = templateObject;
    _maxSize = maxSize;
  }

  size_t IdleCount() const { return count_; }
  int maxSize() const { return _maxSize; }
  T* Template() const { return _behaviour.Get(); }

 protected:
  // Called on every object the pool makes anew, before it is handed out.
  virtual void OnMade(T&) {}

  // Pools built in code get their template from Setup, after this.
  void OnEnable() override {
    if (!path().empty() && !_behaviour)
      throw engine::ContentError(path() +
                                 ": _behaviour: the pool names no template, so it would hand "
                                 "nothing out; give the content path of the template it copies");
  }

  int _maxSize = 0;
  engine::Ref<T> _behaviour;

 private:
  T* MakeNew() {
    T* original = _behaviour.Get();
    return original ? engine::Instantiate(*original) : nullptr;
  }
  bool IsIdle(const T* t) const {
    for (size_t i = 0; i < count_; ++i)
      if (queue_[(head_ + i) % queue_.size()].Get() == t) return true;
    return false;
  }
  void Push(T* t) {
    if (count_ == queue_.size()) {  // grow the ring, keeping the order
      std::vector<engine::Ref<T>> grown(queue_.empty() ? 8 : queue_.size() * 2);
      for (size_t i = 0; i < count_; ++i) grown[i] = queue_[(head_ + i) % queue_.size()];
      queue_ = std::move(grown);
      head_ = 0;
    }
    queue_[(head_ + count_) % queue_.size()] = t;
    ++count_;
  }
  std::string PoolName() const { return path().empty() ? "\"" + name() + "\"" : path(); }

  // The idle queue, first in first out, as a ring.
  std::vector<engine::Ref<T>> queue_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace Stackyard::Pickables
