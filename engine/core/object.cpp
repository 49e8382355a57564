/*
 * Keeps the slot table behind every Object: the constructor takes a slot, the destructor gives it
 * back, and handles are judged by comparing generations. Freed slots form a list linked through
 * nextFree, and Acquire uses that list before the table grows.
 */
#include "engine/core/object.h"

#include <cstdlib>
#include <new>

#include "engine/core/reflection.h"
#include "engine/math/check.h"

namespace engine {
namespace detail {
ObjectSlotTable g_objectSlots;  // zero-initialised
}  // namespace detail

namespace {

ObjectHandle Acquire(Object* object) {
  auto& t = detail::g_objectSlots;
  uint32_t index;
  if (t.freeHead != 0) {
    index = t.freeHead;
    t.freeHead = t.slots[index].nextFree;
  } else {
    if (t.count == 0) t.count = 1;  // slot 0 stays empty
    if (t.count >= t.capacity) {
      // Capacity goes 0, 1024, 2048 and so on. Growing may move the array, so no slot reference
      // may be held across an Acquire.
      uint32_t capacity = t.capacity ? t.capacity * 2 : 1024;
      auto* grown = static_cast<detail::ObjectSlot*>(
          std::realloc(t.slots, capacity * sizeof(detail::ObjectSlot)));
      if (!grown) throw std::bad_alloc();
      t.slots = grown;
      t.capacity = capacity;
    }
    index = t.count++;
    // Only a fresh slot starts at generation 1; a reused one keeps the number Release raised.
    t.slots[index] = {nullptr, 1, 0};
  }
  t.slots[index].object = object;
  return {index, t.slots[index].generation};
}

void Release(ObjectHandle h) {
  auto& t = detail::g_objectSlots;
  // A slot already released (an object destroyed twice) is left alone: it may be reused.
  if (!ENGINE_CHECK(h.index > 0 && h.index < t.count && t.slots[h.index].generation == h.generation,
                    "the object's slot is left as it is"))
    return;
  detail::ObjectSlot& s = t.slots[h.index];
  s.object = nullptr;
  // Handle {5, 1} stops matching once slot 5 reaches generation 2, even after another object moves
  // in.
  ++s.generation;
  s.nextFree = t.freeHead;
  t.freeHead = h.index;
}

}  // namespace

Object::Object() {
  handle_ = Acquire(this);
}

Object::~Object() {
  Release(handle_);
}

const TypeInfo& Object::StaticType() {
  static TypeInfo* info = [] {
    auto* t = new TypeInfo("Object", nullptr);
    Registry::Instance().Add(*t);
    return t;
  }();
  return *info;
}

const TypeInfo& Object::Type() const {
  return StaticType();
}

}  // namespace engine
