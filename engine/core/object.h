#pragma once
// Objects with identity, and the weak handles that everything kept across frames is held by.
//
// Every engine::Object owns one slot in a process-wide table; a handle names the slot and the
// generation it had when the handle was made. Once the object is gone the slot's generation
// moves on, so every handle to it reads none from then on, however many copies exist.

#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class TypeInfo;

struct ObjectHandle {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;
  bool operator==(const ObjectHandle&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  ObjectHandle handle() const { return handle_; }

  // The reflected type of this object (set up by ENGINE_TYPE in every concrete class).
  virtual const TypeInfo& Type() const;
  static const TypeInfo& StaticType();

  // Resolves a handle to its object, or nullptr when the object is gone. Inline: every Ref and
  // delegate call goes through it.
  static Object* Resolve(ObjectHandle handle);

 private:
  std::string name_;
  ObjectHandle handle_;
};

namespace detail {
// The process-wide slot table. Plain data, so it is ready before any static constructor runs.
struct ObjectSlot {
  Object* object;
  uint32_t generation;
  uint32_t nextFree;
};
struct ObjectSlotTable {
  ObjectSlot* slots;  // slot 0 is never used
  uint32_t count;
  uint32_t capacity;
  uint32_t freeHead;
};
extern ObjectSlotTable g_objectSlots;
}  // namespace detail

inline Object* Object::Resolve(ObjectHandle h) {
  const detail::ObjectSlotTable& t = detail::g_objectSlots;
  if (h.index == 0 || h.index >= t.count) return nullptr;
  const detail::ObjectSlot& s = t.slots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

// Weak handle to an Object (or a subclass). Reads none once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target)
      : handle_(target ? static_cast<const Object*>(target)->handle() : ObjectHandle{}) {}
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return static_cast<T*>(Object::Resolve(handle_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNone() const { return Get() == nullptr; }
  ObjectHandle handle() const { return handle_; }

  // Equality follows the engine's rule: a dead target equals none.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  ObjectHandle handle_;
};

}  // namespace engine
