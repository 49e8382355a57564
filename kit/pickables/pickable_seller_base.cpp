/*
 * Sells a carrier's pickables one by one while it stands in the trigger. Entering starts a Sell
 * task recorded in _cor, and leaving removes the record and stops the task. Sell takes an item,
 * sends it jumping to the seller and waits before the next; OnJump receives the item when its jump
 * ends.
 */
#include "kit/pickables/pickable_seller_base.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"

namespace Stackyard::Pickables {

using Inventory::InventoryManager;

void PickableSellerBase::Describe(engine::TypeBuilder<PickableSellerBase>& t) {
  t.Field("_jumpDuration", &PickableSellerBase::_jumpDuration)
      .Field("_jumpHeight", &PickableSellerBase::_jumpHeight)
      .Field("_sellRate", &PickableSellerBase::_sellRate)
      .Field("_sellRandom", &PickableSellerBase::_sellRandom)
      .Field("_pickableToSell", &PickableSellerBase::_pickableToSell)
      .OnLoaded(&PickableSellerBase::ClampRanges);
}

void PickableSellerBase::ClampRanges() {
  _jumpDuration = std::clamp(_jumpDuration, 0.0f, 10.0f);
  _jumpHeight = std::clamp(_jumpHeight, 0.0f, 10.0f);
  _sellRate = std::clamp(_sellRate, 0.0f, 20.0f);
}

void PickableSellerBase::OnCreate() {
  // A rate of 4 per second gives a wait of 0.25 s, and the highest rate the clamp allows, 20,
  // gives 0.05 s. Computed once, so a later change of _sellRate does not alter the pace.
  sellWait_ = _sellRate > 0 ? 1.0f / _sellRate : 0.0f;
}

void PickableSellerBase::OnTriggerEnter(engine::Collider& other) {
  auto* manager = other.sceneObject().GetComponent<InventoryManager>();
  // A rate of 0 means the seller takes nothing; let through, it would run Sell with a wait of 0 s.
  if (!manager || _sellRate <= 0) return;
  auto& tasks = engine::World::Get().tasks();
  for (auto& [carrier, task] : _cor)
    if (carrier == manager) {
      if (!tasks.IsRunning(task)) task = StartTask(Sell(manager));  // it had sold out: sell again
      return;
    }
  _cor.emplace_back(manager, engine::TaskHandle{});
  size_t slot = _cor.size() - 1;
  engine::TaskHandle handle = StartTask(Sell(manager));
  // Sell has already run up to its first wait and may have changed _cor, so the slot is checked
  // again before it gets the handle.
  if (slot < _cor.size() && _cor[slot].first == manager) _cor[slot].second = handle;
}

void PickableSellerBase::OnTriggerExit(engine::Collider& other) {
  auto* manager = other.sceneObject().GetComponent<InventoryManager>();
  if (!manager) return;
  for (size_t i = 0; i < _cor.size(); ++i)
    if (_cor[i].first == manager) {
      engine::TaskHandle handle = _cor[i].second;
      _cor.erase(_cor.begin() + static_cast<std::ptrdiff_t>(i));
      StopTask(handle);
      return;
    }
}

void PickableSellerBase::OnDisable() {
  _cor.clear();
}

engine::Task PickableSellerBase::Sell(engine::Ref<InventoryManager> carrier) {
  while (carrier) {
    Pickable* sold = nullptr;
    bool taken = _sellRandom ? carrier->TakeRandomPickable(sold)
                             : carrier->TakePickable(_pickableToSell.Get(), sold);
    // Ends the task but leaves its record in _cor, by which OnTriggerEnter recognises a carrier
    // that had sold out.
    if (!taken || !sold) co_return;
    // The jump may end after the seller or the item is gone, so the callback holds Refs and tests
    // both instead of keeping plain pointers.
    engine::Ref<PickableSellerBase> self = this;
    engine::Ref<Pickable> held = sold;
    engine::tween::Jump(sold->transform(), transform().position(), _jumpHeight, 1, _jumpDuration)
        .WhenCompleted([self, held] {
          if (!held) return;
          if (self)
            self->OnJump(*held);
          else
            held->ReleasePool();  // the seller went away mid-jump: the pickable still goes home
        });
    co_await engine::Wait::Seconds(sellWait_);
  }
}

}  // namespace Stackyard::Pickables
