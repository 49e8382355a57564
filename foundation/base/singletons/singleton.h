#pragma once
// Singletons: scene components of which one instance lives per concrete type.
//
//   class SaveGameManager : public Kavel::Base::Singleton<SaveGameManager> {
//     ENGINE_TYPE(SaveGameManager, Kavel::Base::Singleton<SaveGameManager>)
//    protected:
//     void OnAwake() override { Singleton::OnAwake(); /* set-up */ }
//   };
//   SaveGameManager* save = SaveGameManager::Instance();  // nullptr (and an error line) when none
//
// The slot of each type is a weak handle, so it reads empty again once the instance's object is
// destroyed (at the end of the frame Destroy was called in), and the next Instance() searches.
//
// Creation step (OnCreate, final here; put set-up in OnAwake):
//   - empty slot: this component takes it and its object is kept across scene loads;
//   - slot holds this component (also when Instance() adopted it before its creation step ran):
//     OnAwake() runs, exactly once per surviving instance;
//   - slot holds another instance: this component's whole object is destroyed (at the frame's
//     end, like every destruction) and OnAwake() never runs for it. No log line: a second copy
//     of a kept object arriving with a newly loaded scene is expected.

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/world.h"

namespace Kavel::Base {

namespace detail {

// Logs what an Instance() search found when it is not exactly one: none, or the header line and
// one line per find ("Instance 1  name: Player"). `names` are the names of the finds in order.
void ReportSingletonSearch(const std::vector<std::string>& names);

// The creation-step rule shared by Singleton and LazySingleton. Returns true when `self` owns
// the slot afterwards (so OnAwake must run); otherwise it has destroyed self's object.
template <class T>
bool ClaimSlot(engine::Ref<T>& slot, T* self) {
  if (slot.IsNone()) {
    slot = self;
    self->sceneObject().KeepAcrossSceneLoads();
  }
  if (slot.Get() == self) return true;
  engine::Destroy(&self->sceneObject());
  return false;
}

}  // namespace detail

template <class T>
class Singleton : public engine::Behaviour {
  ENGINE_GENERIC_TYPE(Singleton, "Singleton", engine::Behaviour)
 public:
  // The live instance. With an empty slot: searches the active objects of the live scenes; none
  // found logs "Can't find any instance of singleton" and returns nullptr (the next call searches
  // again); several found log one header and one line per find, and the first is taken. A found
  // instance is kept across scene loads. Cost: a scene walk only while the slot is empty.
  static T* Instance() {
    engine::Ref<T>& slot = Slot();
    if (T* live = slot.Get()) return live;
    std::vector<T*> found = engine::World::Get().FindAll<T>();
    if (found.size() != 1) {
      std::vector<std::string> names;
      for (T* t : found) names.push_back(t->sceneObject().name());
      detail::ReportSingletonSearch(names);
    }
    if (found.empty()) return nullptr;
    slot = found.front();
    found.front()->sceneObject().KeepAcrossSceneLoads();
    return slot.Get();
  }

 protected:
  // Set-up of the surviving instance; runs once, inside its creation step. Call the base first.
  virtual void OnAwake() {}

  void OnCreate() final {
    static_assert(std::is_base_of_v<Singleton<T>, T>, "T of Singleton<T> is the deriving class");
    if (detail::ClaimSlot(Slot(), static_cast<T*>(this))) OnAwake();
  }

 private:
  static engine::Ref<T>& Slot() {
    static engine::Ref<T> slot;
    return slot;
  }
};

// A singleton that makes itself when asked for and none exists: Instance() never returns
// nullptr (while a world exists) and logs nothing.
template <class T>
class LazySingleton : public engine::Behaviour {
  ENGINE_GENERIC_TYPE(LazySingleton, "LazySingleton", engine::Behaviour)
 public:
  // The live instance; else the first active one found in the live scenes; else a new object
  // named after T's type name with a T on it (its creation step runs at once and calls OnAwake).
  // Whichever is taken is kept across scene loads.
  static T* Instance() {
    engine::Ref<T>& slot = Slot();
    if (T* live = slot.Get()) return live;
    if (T* found = engine::World::Get().FindFirst<T>()) {
      slot = found;
    } else {
      engine::SceneObject* object = engine::SceneObject::Create(T::StaticType().name());
      slot = object->AddComponent<T>();
    }
    slot->sceneObject().KeepAcrossSceneLoads();
    return slot.Get();
  }

 protected:
  virtual void OnAwake() {}

  void OnCreate() final {
    static_assert(std::is_base_of_v<LazySingleton<T>, T>,
                  "T of LazySingleton<T> is the deriving class");
    if (detail::ClaimSlot(Slot(), static_cast<T*>(this))) OnAwake();
  }

 private:
  static engine::Ref<T>& Slot() {
    static engine::Ref<T> slot;
    return slot;
  }
};

}  // namespace Kavel::Base
