#pragma once
// The carried stack: one vertical column of items parented to the inventory's object, laid out
// bottom up from the items' own local boxes, so items of different sizes pile up without gaps.
// It keeps the items already stacked and the transitions of items still travelling towards it.
// Every frame it advances the transitions (stacking each item the moment it arrives) and glides
// the stacked items towards their slots at 12 units/s (local space), snapping their rotation.
//
// Capacity (maxCount, 0 or less: none) counts stacked and incoming items together and is only
// enforced when a transition is announced; AddItem(item) always stacks.
//
// Expected calling order of a collector, within one frame: IsFull, GetWantedLocalPosition for the
// item, a seek transition towards that slot, AddItem(transition).

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_transition.h"

// A place in the stack, in the inventory object's local space.
struct StackSlot {
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::Identity();
};

class Inventory : public engine::Behaviour {
  ENGINE_TYPE(Inventory, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Inventory>& t) {
    t.Field("maxCount", &Inventory::maxCount)
        .Field("stackChanged", &Inventory::stackChanged)
        .State(&Inventory::HashState);
  }

  static constexpr float SETTLE_SPEED =
      12.0f;  // local units per second of an item gliding to its slot

  int maxCount = 0;              // authored; 0 or less: no limit
  engine::Event<> stackChanged;  // raised after every change of the stack (once per item)

  int MaxCount() const;  // maxCount, or 2147483647 without a limit
  int StackCount() const { return static_cast<int>(stack_.size()); }
  int Count() const { return StackCount() + static_cast<int>(incoming_.size()); }
  // The capacity is reached (or passed, by direct adds); never without a limit.
  bool IsFull() const;
  std::vector<InventoryItem*> Items() const;         // a snapshot of the stack, bottom first
  bool HasItems() const { return !stack_.empty(); }  // incoming items do not count

  // Stacks the item on top at once: re-parented here, placed in its slot, AddedToInventory.
  void AddItem(InventoryItem& item);
  // Announces an item on its way; ignored (the transition dropped) when Count is at MaxCount.
  void AddItem(std::unique_ptr<InventoryTransition> transition);
  // Takes the first occurrence out of the stack (raising stackChanged even when it was not
  // there); the item keeps its parent, pose and physics state.
  virtual void RemoveItem(InventoryItem& item);
  // Removes and destroys every stacked item; items in flight still arrive afterwards.
  void Clear();
  // The slot the item will have once everything announced so far has arrived: above the stacked
  // and incoming entries before it, or above all of them when it is not announced.
  StackSlot GetWantedLocalPosition(const InventoryItem& item) const;

 protected:
  virtual void OnObjectAdded(InventoryItem& item) {}
  virtual void OnItemRemoved(InventoryItem& item) {}
  void Update() override;

  std::vector<engine::Ref<InventoryItem>> stack_;  // bottom first

 private:
  void HashState(engine::StateHasher& h) const {  // for the state digest
    h.Add(stack_.size());
    h.Add(incoming_.size());
  }
  StackSlot GetLocalPositionInStack(int index, const InventoryItem& item) const;
  static StackSlot SlotAbove(float height, const InventoryItem& item);

  std::vector<std::unique_ptr<InventoryTransition>> incoming_;
};
