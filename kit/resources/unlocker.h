#pragma once
// A pay-to-unlock spot. While a carrier (an InventoryManager with a ResourceSpender) stands
// still in its trigger, it drains the carrier's `_neededResource` into the price with an integer
// tween, showing what is left to pay and the paid share; when the price is paid in full it
// raises `_onUnlocked`. A one-time unlocker then switches its object off; a repeatable one stays
// for the next payment.
//
// States: idle → (carrier enters) waiting for the carrier to stand still (checked every 0.1 s)
// → spending (the tween runs from the paid amount to what the carrier can pay, at most the
// price; paying the whole price from nothing takes `_spendingSpeed` seconds) → paid in full, or
// stopped (the carrier left, or the tween ended below the price because the carrier ran out).
// A carrier that earns more while it stays pays it only after leaving and coming back. The paid
// amount survives the carrier leaving, but is not saved.
//
// Every step of a payment reads the carrier's balance anew and pays at most what it holds, so
// payments running at once (a carrier inside two spots) share what there is: the balance never
// goes below zero, and a payment whose step the balance cannot cover stops where it is. What a
// spot has paid only grows, up to its price, whatever the ease does on the way.
//
// Repeatable unlockers: the unlock listeners may set a new price with SetRequiredResource; when
// they do not, the same price is due again from nothing. A price of 0 unlocks as soon as a
// still carrier stands on the spot, once per visit.
//
// One carrier pays at a time: a second one arriving takes the spot over (the first one's payment
// stops where it is), and only the carrier on the spot ends the payment by leaving.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/tween/tween.h"
#include "kit/inventory/inventory_manager.h"
#include "kit/resources/resource_spender.h"

namespace Stackyard::Resources {

class Unlocker : public engine::Behaviour {
  ENGINE_TYPE_NAMED(Unlocker, "Stackyard.Resources.Unlocker", engine::Behaviour)
 public:
  static constexpr float CHECK_INTERVAL = 0.1f;  // seconds between two looks at a moving carrier
  static constexpr int MAX_PRICE = 1000000000;
  static void Describe(engine::TypeBuilder<Unlocker>& t);

  // Starts a new price from nothing, at any time: a payment under way stops, what was paid
  // towards the old price goes back to the resources it came from (a price paid in full was
  // spent on its unlock and is not refunded), the bar empties, the text shows the new price, and
  // a carrier on the spot starts paying the new price as if it had just arrived. So a carrier
  // never pays more than the price it ends up unlocking.
  void SetRequiredResource(int requiredResource);

  int RequiredResource() const { return _requiredResource; }
  int CollectedResource() const { return _collectedResource; }
  bool IsSpending() const { return _spendingTween.IsAlive(); }
  bool IsWaitingForStillness() const { return checking_; }

  // Raised once the price is paid in full, after the payment stopped. Listeners may do anything
  // (set a new price, switch the spot off, load a scene that frees it); the spot then does
  // nothing more on a freed self.
  engine::Event<> _onUnlocked;
  // Either an on-screen Label or a world TextRenderer: shows the amount still to pay.
  engine::Ref<engine::Component> _resourceCountText;
  // Either a ScreenImage or a world SpriteRenderer: its fill (0..1) shows the paid share.
  engine::Ref<engine::Component> _progressBar;
  engine::Ref<Pickables::PickableResourcePoolerSO> _neededResource;
  engine::Ease _spendingEase = engine::Ease::Linear;
  float _spendingSpeed = 2;    // 0 to 100, seconds to pay the whole price from nothing
  int _requiredResource = 10;  // the price: 0 to MAX_PRICE, refused outside when loaded
  bool _canWorkMultipleTimes = false;

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  // What was paid towards the current price from one resource variable, for a refund.
  struct Paid {
    engine::Ref<Save::SaveableRuntimeIntVariable> variable;
    int amount = 0;
  };

  engine::Task Check(engine::Ref<Inventory::InventoryManager> carrier);
  void StartCheck();
  void SpendMoney(int x);
  void Unlock();
  void StopSpending();
  void Refund();
  void NotePaid(Save::SaveableRuntimeIntVariable* variable, int amount);
  void ShowProgress();
  void ClampRanges();

  engine::Ref<Inventory::InventoryManager> _inventoryManager;
  engine::Ref<ResourceSpender> _resourceSpender;
  engine::Tween _spendingTween;
  engine::TaskHandle _cor;
  std::vector<Paid> paidFrom_;
  int _collectedResource = 0;
  unsigned priceVersion_ = 0;  // counts SetRequiredResource calls
  bool checking_ = false;
};

}  // namespace Stackyard::Resources
