#include "engine/core/object.h"

#include <cassert>
#include <vector>

#include "engine/core/reflection.h"

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
  uint32_t nextFree = 0;
};

struct SlotTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
  uint32_t freeHead = 0;

  ObjectHandle Acquire(Object* object) {
    uint32_t index;
    if (freeHead != 0) {
      index = freeHead;
      freeHead = slots[index].nextFree;
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.push_back({});
    }
    slots[index].object = object;
    return {index, slots[index].generation};
  }

  void Release(ObjectHandle h) {
    Slot& s = slots[h.index];
    assert(s.generation == h.generation);
    s.object = nullptr;
    ++s.generation;
    s.nextFree = freeHead;
    freeHead = h.index;
  }
};

SlotTable& Table() {
  static SlotTable table;
  return table;
}

}  // namespace

Object::Object() { handle_ = Table().Acquire(this); }

Object::~Object() { Table().Release(handle_); }

Object* Object::Resolve(ObjectHandle h) {
  auto& t = Table();
  if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

const TypeInfo& Object::StaticType() {
  static TypeInfo* info = [] {
    auto* t = new TypeInfo("Object", nullptr);
    Registry::Instance().Add(*t);
    return t;
  }();
  return *info;
}

const TypeInfo& Object::Type() const { return StaticType(); }

}  // namespace engine
