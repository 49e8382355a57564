#pragma once
// A seller: while a carrier stands in its trigger it takes one pickable from it every
// 1 / _sellRate seconds (the first at once on entry), any type with _sellRandom, else only
// _pickableToSell, and jumps it into the seller; OnJump runs when it lands (the variants credit
// its SellValue and show it). When the carrier has nothing more to sell the selling ends until a
// carrier enters again. Each carrier inside has its own selling; one entering again before it
// left keeps the one it has, and one that leaves inside the first sale (a listener of its
// inventory deactivates it) is sold from no more. A rate of 0 sells nothing.

#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "kit/inventory/inventory_manager.h"
#include "kit/pickables/pickable_poolers.h"

namespace Stackyard::Pickables {

class PickableSellerBase : public engine::Behaviour {
  ENGINE_TYPE_NAMED(PickableSellerBase, "Stackyard.Pickables.PickableSellerBase", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<PickableSellerBase>& t);

  float _jumpDuration = 0.4f;  // 0 to 10, seconds of a sold pickable's jump
  float _jumpHeight = 1;       // 0 to 10
  float _sellRate = 5;         // 0 to 20, pickables per second
  bool _sellRandom = true;     // any type; false: only _pickableToSell
  engine::Ref<PickablePoolerSO> _pickableToSell;

 protected:
  // A sold pickable has landed in the seller; it is the callee's to release.
  virtual void OnJump(Pickable& pickable) = 0;

  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override;

 private:
  engine::Task Sell(engine::Ref<Inventory::InventoryManager> carrier);
  void ClampRanges();

  float sellWait_ = 0.2f;  // 1 / _sellRate, worked out once at creation
  std::vector<std::pair<engine::Ref<Inventory::InventoryManager>, engine::TaskHandle>> _cor;
};

}  // namespace Stackyard::Pickables
