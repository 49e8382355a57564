#pragma once
// Transitions move one item into an inventory's stack over several frames. The inventory keeps
// the transitions of its incoming items, calls Update once per frame and, as soon as one reports
// IsComplete, puts its item on the stack. Each goes waiting → running → complete, never back.
// While running, the item hangs under the level root so nothing but the transition moves it.
// A transition holds its item (weakly) but never destroys it.

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/inventory/inventory_item.h"

class InventoryTransition {
 public:
  virtual ~InventoryTransition() = default;
  InventoryItem* Item() const { return item_.Get(); }  // none once the item was destroyed
  bool IsComplete() const { return isComplete_; }
  // Advances the transition by one frame.
  virtual void Update() = 0;

 protected:
  engine::Ref<InventoryItem> item_;
  bool isComplete_ = false;
};

// Homes in on a slot in the inventory object's local space, so the target follows the player:
// 20.5 units/s along the straight line, turning at most 360°/s towards the slot's rotation;
// complete within 0.05 of the slot. The frame the delay ends only re-parents the item.
class InventoryTransitionSeek : public InventoryTransition {
 public:
  static constexpr float SPEED = 20.5f;        // units per second
  static constexpr float TURN_SPEED = 360.0f;  // degrees per second
  static constexpr float ARRIVED = 0.05f;      // distance that counts as arrived

  // Re-parents the item to its level root at once (keeping its world pose).
  InventoryTransitionSeek(InventoryItem& item, engine::Transform& endTransform,
                          engine::Vector3 endLocalPosition, engine::Quaternion endLocalRotation_,
                          float delay_);
  void Update() override;

 private:
  engine::Ref<engine::Transform> endTransform_;
  engine::Vector3 endLocalPosition_;
  engine::Quaternion endLocalRotation_;
  float delay_ = 0;
  float startTime_ = 0;
  bool isRunning_ = false;
};

// Throws the item along a ballistic arc to a fixed world point: 6.2 units/s sideways, peaking
// 1.4 above the higher of start and landing point. Complete within 0.05 of the point or once it
// falls below the landing height. A point straight above or below cannot be thrown at: the log
// line "Buuuuuh" is written and the item stays put.
class InventoryTransitionArc : public InventoryTransition {
 public:
  static constexpr float LATERAL_SPEED = 6.2f;
  static constexpr float PEAK_HEIGHT = 1.4f;
  static constexpr float ARRIVED = 0.05f;

  InventoryTransitionArc(InventoryItem& item, engine::Vector3 endPosition, float delay);
  void Update() override;

  engine::Vector3 Velocity() const { return velocity_; }
  engine::Vector3 Gravity() const { return gravity_; }

 private:
  engine::Vector3 endPosition_;
  engine::Vector3 velocity_;
  engine::Vector3 gravity_;
  float delay_ = 0;
  float startTime_ = 0;
  bool isRunning_ = false;
};
