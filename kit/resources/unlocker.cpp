#include "kit/resources/unlocker.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"
#include "engine/ui/label.h"
#include "engine/ui/screen_image.h"
#include "kit/helpers/arcade_idle_helper.h"

namespace Stackyard::Resources {

using Pickables::PickableResourcePoolerSO;

void Unlocker::Describe(engine::TypeBuilder<Unlocker>& t) {
  t.Field("_onUnlocked", &Unlocker::_onUnlocked)
      .Field("_resourceCountText", &Unlocker::_resourceCountText)
      .Field("_progressBar", &Unlocker::_progressBar)
      .Field("_neededResource", &Unlocker::_neededResource)
      .Field("_spendingEase", &Unlocker::_spendingEase)
      .Field("_spendingSpeed", &Unlocker::_spendingSpeed)
      .Field("_requiredResource", &Unlocker::_requiredResource)
      .Range(0, MAX_PRICE)
      .Field("_canWorkMultipleTimes", &Unlocker::_canWorkMultipleTimes)
      .Action("SetRequiredResource", &Unlocker::SetRequiredResource)
      .OnLoaded(&Unlocker::ClampRanges);
}

void Unlocker::ClampRanges() {
  _spendingSpeed = std::clamp(_spendingSpeed, 0.0f, 100.0f);
}

void Unlocker::OnCreate() {
  // The spot shows its price before anyone has paid.
  ShowProgress();
}

// With 4 of 10 paid the text reads 6 and the bar's share is 0.4. The component's actual type picks
// the setter; a component of another type is left as it is.
void Unlocker::ShowProgress() {
  const std::string left = std::to_string(_requiredResource - _collectedResource);
  if (auto* c = _resourceCountText.Get()) {
    if (auto* label = dynamic_cast<engine::Label*>(c))
      label->SetText(left);
    else if (auto* text = dynamic_cast<engine::TextRenderer*>(c))
      text->SetText(left);
  }
  // A price of 0 counts as paid: the bar is full.
  const float share = _requiredResource > 0 ? static_cast<float>(_collectedResource) /
                                                  static_cast<float>(_requiredResource)
                                            : 1.0f;
  if (auto* c = _progressBar.Get()) {
    if (auto* image = dynamic_cast<engine::ScreenImage*>(c))
      image->SetFillAmount(share);
    else if (auto* sprite = dynamic_cast<engine::SpriteRenderer*>(c))
      sprite->SetFillAmount(share);
  }
}

void Unlocker::SetRequiredResource(int requiredResource) {
  ++priceVersion_;
  const unsigned version = priceVersion_;
  StopSpending();
  _collectedResource = 0;
  _requiredResource = std::max(requiredResource, 0);
  ShowProgress();
  engine::Ref<Unlocker> self = this;
  Refund();  // raises the variables' change events: a listener may do anything
  if (!self || priceVersion_ != version) return;
  if (_inventoryManager && IsLive()) StartCheck();
}

void Unlocker::Refund() {
  std::vector<Paid> paid = std::move(paidFrom_);
  paidFrom_.clear();
  for (auto& [variable, amount] : paid)
    if (variable) variable->Add(amount);
}

void Unlocker::NotePaid(Save::SaveableRuntimeIntVariable* variable, int amount) {
  for (auto& [from, paid] : paidFrom_)
    if (from == variable) {
      paid += amount;
      return;
    }
  paidFrom_.push_back({variable, amount});
}

void Unlocker::OnTriggerEnter(engine::Collider& other) {
  auto* carrier = other.sceneObject().GetComponent<Inventory::InventoryManager>();
  auto* spender = other.sceneObject().GetComponent<ResourceSpender>();
  if (!carrier || !spender) return;
  // A second carrier arriving while one pays takes the spot over, as the last one in.
  StopSpending();
  // Replaced only after the stop, since SpendMoney charges whatever _resourceSpender holds and a
  // tween still running would bill the newcomer.
  _inventoryManager = carrier;
  _resourceSpender = spender;
  StartCheck();
}

void Unlocker::OnTriggerExit(engine::Collider& other) {
  auto* carrier = other.sceneObject().GetComponent<Inventory::InventoryManager>();
  if (!carrier || !other.sceneObject().GetComponent<ResourceSpender>()) return;
  // Only the carrier on the spot ends its payment; one that was taken over has nothing running.
  if (carrier != _inventoryManager.Get()) return;
  StopSpending();
  _inventoryManager = nullptr;
  _resourceSpender = nullptr;
}

void Unlocker::OnDisable() {
  StopSpending();
}

void Unlocker::StartCheck() {
  if (_cor) StopTask(_cor);
  checking_ = true;
  _cor = StartTask(Check(_inventoryManager));
}

// The carrier is taken by value so that the coroutine's own copy lasts across the waits, and it is
// tested again after each one in case the object is gone.
engine::Task Unlocker::Check(engine::Ref<Inventory::InventoryManager> carrier) {
  while (carrier && !carrier->IsInteractable()) co_await engine::Wait::Seconds(CHECK_INTERVAL);
  checking_ = false;
  ResourceSpender* spender = _resourceSpender.Get();
  if (!carrier || !spender || !_neededResource) co_return;
  const int available = spender->GetRuntimeIntValue(_neededResource.Get());
  Helpers::ArcadeIdleHelper::SpendResource(_requiredResource, _collectedResource, available,
                                           _spendingTween, _spendingSpeed, _spendingEase,
                                           [this](int x) { SpendMoney(x); });
  _spendingTween.BindTo(this);
}

// One update of the spending tween. The tween says how much should be paid by now; what is
// paid is that, within the price, as far as the balance read now allows, and never less than
// before (an ease that dips below its start or overshoots its end takes nothing back and pays
// nothing past the price). A balance that cannot cover the step (another payment spent it) ends
// this payment where it is.
void Unlocker::SpendMoney(int x) {
  const int due = std::min(x, _requiredResource) - _collectedResource;
  ResourceSpender* spender = _resourceSpender.Get();
  PickableResourcePoolerSO* resource = _neededResource.Get();
  Save::SaveableRuntimeIntVariable* variable =
      spender && resource ? spender->VariableFor(resource) : nullptr;
  const int pay = variable && due > 0 ? std::clamp(variable->RuntimeValue(), 0, due) : 0;
  if (pay > 0) {
    _collectedResource += pay;
    NotePaid(variable, pay);
    ShowProgress();
    const unsigned version = priceVersion_;
    engine::Ref<Unlocker> self = this;
    spender->Spend(resource, pay, &transform());  // the change event: a listener may do anything
    if (!self || priceVersion_ != version) return;
  }
  if (_collectedResource < _requiredResource) {
    if (pay < due) StopSpending();
    return;
  }
  Unlock();
}

void Unlocker::Unlock() {
  // The price is spent on the unlock: nothing of it is refunded any more.
  paidFrom_.clear();
  StopSpending();
  const unsigned version = priceVersion_;
  engine::Ref<Unlocker> self = this;
  _onUnlocked.Invoke();
  if (!self) return;
  if (!_canWorkMultipleTimes) {
    sceneObject().SetActive(false);
    return;
  }
  // A listener that set a new price has started its payment; otherwise the same price is due
  // again from nothing.
  if (priceVersion_ != version) return;
  if (_requiredResource == 0) return;  // a free spot pays out once per visit
  SetRequiredResource(_requiredResource);
}

void Unlocker::StopSpending() {
  if (_spendingTween.IsAlive()) _spendingTween.Kill(false);
  _spendingTween = {};
  if (_cor) StopTask(_cor);
  _cor = {};
  checking_ = false;
}

}  // namespace Stackyard::Resources
