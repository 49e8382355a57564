/*
 * Keeps two lists, the stacked items and the transitions still under way, and moves entries from
 * the second to the first. Update advances the transitions, stacks what has arrived, drops
 * finished entries and then glides the stack into place. Slots are not stored: they are summed
 * from the item boxes whenever needed, so the column closes up by itself after a removal.
 */
#include "game/inventory/inventory.h"

#include <climits>

#include "engine/core/time.h"
#include "engine/core/world.h"

using engine::Vector3;

int Inventory::MaxCount() const {
  return maxCount <= 0 ? INT_MAX : maxCount;
}

bool Inventory::IsFull() const {
  return maxCount > 0 && Count() >= maxCount;
}

// Items destroyed elsewhere read as null and are left out, so the result can be shorter than
// StackCount, which still counts their entries.
std::vector<InventoryItem*> Inventory::Items() const {
  std::vector<InventoryItem*> items;
  for (auto& item : stack_)
    if (item) items.push_back(item.Get());
  return items;
}

void Inventory::AddItem(InventoryItem& item) {
  item.sceneObject().SetParent(&sceneObject(), true);
  stack_.push_back(&item);
  stackChanged.Invoke();
  // The item is already in stack_, so its own index is StackCount() - 1 and only the entries below
  // it add height. Listeners of stackChanged have run by now and saw the item before it was
  // placed.
  StackSlot slot = GetLocalPositionInStack(StackCount() - 1, item);
  item.transform().SetLocalPositionAndRotation(slot.position, slot.rotation);
  OnObjectAdded(item);
  item.AddedToInventory();
}

void Inventory::AddItem(std::unique_ptr<InventoryTransition> transition) {
  if (!transition || Count() >= MaxCount()) return;
  incoming_.push_back(std::move(transition));
}

void Inventory::RemoveItem(InventoryItem& item) {
  for (auto it = stack_.begin(); it != stack_.end(); ++it)
    if (it->Get() == &item) {
      stack_.erase(it);
      break;
    }
  stackChanged.Invoke();
  OnItemRemoved(item);
}

void Inventory::Clear() {
  // Loops over the snapshot because RemoveItem erases from stack_.
  for (InventoryItem* item : Items()) {
    RemoveItem(*item);
    engine::Destroy(&item->sceneObject());
  }
}

StackSlot Inventory::SlotAbove(float height, const InventoryItem& item) {
  engine::Bounds box = item.GetInventoryBounds();
  Vector3 c = box.center, e = box.extents;
  // With height 1, a box centre at y 0.1 and a half-height of 0.25, y becomes 1.15, which puts the
  // bottom at 1.15 + 0.1 - 0.25 = 1.
  StackSlot slot;
  // The box's bottom rests on `height`; a box longer along z than x is turned a quarter.
  slot.position = Vector3{-c.x, height + e.y - c.y, -c.z};
  slot.rotation =
      2 * e.x >= 2 * e.z ? engine::Quaternion::Identity() : engine::Quaternion::Euler(0, 90, 0);
  return slot;
}

StackSlot Inventory::GetLocalPositionInStack(int index, const InventoryItem& item) const {
  float height = 0;
  for (int i = 0; i < index && i < StackCount(); ++i)
    if (stack_[i]) height += 2 * stack_[i]->GetInventoryBounds().extents.y;
  return SlotAbove(height, item);
}

StackSlot Inventory::GetWantedLocalPosition(const InventoryItem& item) const {
  float height = 0;
  bool found = false;
  for (auto& entry : stack_) {
    if (entry.Get() == &item) {
      found = true;
      break;
    }
    if (entry) height += 2 * entry->GetInventoryBounds().extents.y;
  }
  // An item not yet stacked goes above the whole stack and the items announced before it: stacked
  // heights 0.2 and 0.3 plus one incoming 0.2 give 0.7.
  if (!found)
    for (auto& transition : incoming_) {
      InventoryItem* flying = transition->Item();
      if (flying == &item) break;
      if (flying) height += 2 * flying->GetInventoryBounds().extents.y;
    }
  return SlotAbove(height, item);
}

void Inventory::Update() {
  bool anyDone = false;
  for (size_t i = 0; i < incoming_.size(); ++i) {
    InventoryTransition& transition = *incoming_[i];
    if (!transition.Item()) {  // destroyed on its way: nothing will arrive
      anyDone = true;
      continue;
    }
    transition.Update();
    if (transition.IsComplete()) {
      anyDone = true;
      // The finished transition stays in incoming_ until the sweep below, so the indices of this
      // loop do not shift.
      if (InventoryItem* item = transition.Item()) AddItem(*item);
    }
  }
  if (anyDone)
    std::erase_if(incoming_, [](const std::unique_ptr<InventoryTransition>& t) {
      return t->IsComplete() || !t->Item();
    });

  // At 60 frames per second this is 0.2 units per frame.
  const float step = SETTLE_SPEED * engine::Time::FrameTime();
  for (int i = 0; i < StackCount(); ++i) {
    InventoryItem* item = stack_[i].Get();
    if (!item) continue;
    StackSlot slot = GetLocalPositionInStack(i, *item);
    engine::Transform& t = item->transform();
    t.SetLocalPositionAndRotation(Vector3::MoveTowards(t.localPosition(), slot.position, step),
                                  slot.rotation);
  }
}
