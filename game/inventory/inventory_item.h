#pragma once
// Anything an inventory stack can hold. Bricks are the only kind the game has; the stack lays
// items out by their own local boxes, so items of different sizes pile up without gaps.

#include "engine/core/behaviour.h"
#include "engine/math/bounds.h"

class InventoryItem : public engine::Behaviour {
  ENGINE_TYPE(InventoryItem, engine::Behaviour)
 public:
  // Called by the inventory right after the item was placed on its stack.
  virtual void AddedToInventory() = 0;
  // The item's box (centre and half-extents) in its own local space, unscaled by its transform.
  virtual engine::Bounds GetInventoryBounds() const = 0;
};
