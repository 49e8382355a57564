#pragma once
// A carrier's inventories: plain records held by its InventoryManager (not components).
//
// Pickables of several types are kept in one last-in-first-out stack per type (the type is the
// pickable's pool), in the order the types were first seen. Adding plays the inventory's own
// flight (MovePickable), pushes, counts and announces the type; taking pops, detaches the
// pickable from the carrier (keeping its world pose), activates it and announces the type. The
// caller owns what it takes: the inventory no longer animates it.
//
// AddPickable does not look at the capacity: callers ask CanTakePickable for the type first.

#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/transform.h"
#include "kit/inventory/row_column_height.h"
#include "kit/pickables/pickable_poolers.h"

namespace Stackyard::Inventory {

using Pickables::Pickable;
using Pickables::PickablePoolerSO;

class InventoryBase {
 public:
  virtual ~InventoryBase() = default;

  bool IsEmpty() const { return pickableIndex <= 0; }
  // Makes sure the type has its stack, then says whether there is room (all types count).
  bool CanTakePickable(PickablePoolerSO* type);
  // Flies the pickable in, pushes it onto its type's stack (made if missing), counts it and
  // raises PickableAdded. A pickable without a pool has no type: refused with an error line.
  void AddPickable(Pickable* pickable);
  // The top pickable of the type, taken out; false and none when there is none.
  bool TryTakePickable(PickablePoolerSO* type, Pickable*& pickable);
  bool ContainsPickable(PickablePoolerSO* type) const;
  // The top pickable of the first type (in first-seen order) that has one; no random choice.
  bool TakeRandomPickable(Pickable*& pickable);

  int count() const { return pickableIndex; }
  size_t CountOf(PickablePoolerSO* type) const;

  engine::Ref<engine::Transform> stackingPoint;  // where held pickables are attached
  engine::Event<PickablePoolerSO*> PickableAdded;
  engine::Event<PickablePoolerSO*> PickableRemoved;

 protected:
  // The flight that brings a pickable in; reads pickableIndex before it changes.
  virtual void MovePickable(Pickable& pickable) = 0;
  virtual bool IsCapacityFull(PickablePoolerSO* type) const = 0;
  // Stops the pickable's tweens, attaches it to the stacking point and starts turning it upright.
  void AttachAndTurn(Pickable& pickable);

  int pickableIndex = 0;

 private:
  using Stack = std::vector<engine::Ref<Pickable>>;
  Stack* StackOf(PickablePoolerSO* type);
  const Stack* StackOf(PickablePoolerSO* type) const;
  Stack& EnsureStack(PickablePoolerSO* type);
  bool TakeTop(Stack& stack, PickablePoolerSO* type, Pickable*& pickable);

  std::vector<std::pair<PickablePoolerSO*, Stack>> stacks_;  // in first-seen order
  std::unordered_map<const PickablePoolerSO*, size_t> index_;
};

// Held pickables stay in sight, stacked in a grid on the stacking point.
class InventoryVisible : public InventoryBase {
 public:
  RowColumnHeight _rowColumnHeight;
  static void Describe(engine::StructBuilder<InventoryVisible>& s) {
    s.Field<engine::Ref<engine::Transform>>("stackingPoint", &InventoryVisible::stackingPoint)
        .Field("_rowColumnHeight", &InventoryVisible::_rowColumnHeight);
  }

 protected:
  void MovePickable(Pickable& pickable) override;
  bool IsCapacityFull(PickablePoolerSO*) const override {
    return pickableIndex >= _rowColumnHeight.GetCapacity();
  }
};

// Held pickables fly into the stacking point, vanish and are only counted.
class InventoryInvisible : public InventoryBase {
 public:
  static constexpr int MAX_CAPACITY = 1000000;
  int _capacity = 10;  // 0 to MAX_CAPACITY; refused outside when loaded
  static void Describe(engine::StructBuilder<InventoryInvisible>& s) {
    s.Field<engine::Ref<engine::Transform>>("stackingPoint", &InventoryInvisible::stackingPoint)
        .Field("_capacity", &InventoryInvisible::_capacity)
        .Range(0, MAX_CAPACITY);
  }

 protected:
  void MovePickable(Pickable& pickable) override;
  bool IsCapacityFull(PickablePoolerSO*) const override { return pickableIndex >= _capacity; }
};

}  // namespace Stackyard::Inventory
