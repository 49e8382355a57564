/*
 * Plays coin rewards on screen and keeps the shown number in line with the saved one. The overlay
 * maps a world point onto the canvas plane and hands it to the counter, which makes a burst there.
 * Each frame Update removes finished bursts, and LateUpdate adds the arrivals of the others to the
 * number and aims them again. When the last burst is gone, the number jumps to the pending total.
 * That total is shared: a reward sets it, and the overlay's event handlers replace it while a
 * count is running.
 */
#include "game/economy/currency_counter.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "foundation/base/ui/ui_manager.h"
#include "foundation/events/central_bus.h"
#include "game/shared/save_game_manager.h"

using Kavel::Events::CentralBus;
using Kavel::Events::CoinCollected;
using Kavel::Events::CoinUsed;

// ---- burst -------------------------------------------------------------------------------------

void CurrencyExplosion::Describe(engine::TypeBuilder<CurrencyExplosion>& t) {
  t.Field("value", &CurrencyExplosion::value);
}

bool CurrencyExplosion::Done() const {
  engine::ParticleSystem* ps = particleSystem_.Get();
  // A burst without a particle system counts as done, so the counter drops it instead of waiting
  // for it forever.
  return !ps || (!ps->isPlaying() && ps->particleCount() == 0);
}

// Runs before Aim: the particle system is looked up here, and without it Aim stores the object but
// sends the particles nowhere.
void CurrencyExplosion::Init(int count) {
  particleSystem_ = GetComponent<engine::ParticleSystem>();
  engine::ParticleSystem* ps = particleSystem_.Get();
  if (!ps) {
    engine::Log::Error("CurrencyExplosion on " + sceneObject().name() + " has no particle system");
    return;
  }
  // For 10 particles and a duration of 2 seconds the rate is 12 / 2 = 6 per second.
  ps->rateOverTime = static_cast<float>(count + 2) / ps->duration;
  ps->maxParticles = count;
}

void CurrencyExplosion::Aim(const engine::SceneObject& object, engine::Vector3 point) {
  target_ = const_cast<engine::SceneObject*>(&object);
  if (engine::ParticleSystem* ps = particleSystem_.Get()) ps->homingTarget = point;
}

int CurrencyExplosion::GetCollisionEvents(const engine::SceneObject& object) {
  engine::ParticleSystem* ps = particleSystem_.Get();
  if (!ps || target_.Get() != &object) return 0;
  return ps->TakeArrivals();
}

// ---- counter -----------------------------------------------------------------------------------

void CurrencyCounter::Describe(engine::TypeBuilder<CurrencyCounter>& t) {
  t.Field("text", &CurrencyCounter::text)
      .Field("currencyExplosionFab", &CurrencyCounter::currencyExplosionFab)
      .State(&CurrencyCounter::cachedCoins_)
      .State(&CurrencyCounter::cachedTotalAfterReward_);
}

void CurrencyCounter::SetValue(int value) {
  cachedCoins_ = value;
  if (engine::Label* label = text.Get()) label->SetText(std::to_string(value));
}

void CurrencyCounter::RewardCoins(engine::Vector3 position, int coinCount) {
  int per = currencyExplosionFab ? currencyExplosionFab->Value() : 1;
  // Counts from the number shown now: 40 on display and 5 particles worth 2 each give a total of
  // 50.
  RewardCoins(position, coinCount, cachedCoins_ + coinCount * per);
}

void CurrencyCounter::RewardCoins(engine::Vector3 position, int coinCount, int endTotalAmount) {
  // Only a reward from idle raises the event, and it does so before the flag is set, so a listener
  // still sees IsCounting() as false.
  if (!isCounting_) OnCountStart.Invoke();
  isCounting_ = true;
  if (CurrencyExplosion* fab = currencyExplosionFab.Get()) {
    // A sibling of the counter, not a child, so it has to be destroyed explicitly, by Update or
    // OnDisable.
    auto* burst =
        engine::Instantiate(*fab, position, engine::Quaternion::Identity(), sceneObject().parent());
    burst->Init(coinCount);
    burst->Aim(sceneObject(), CanvasPlanePoint());
    explosions_.push_back(burst);
  } else {
    engine::Log::Error("CurrencyCounter on " + sceneObject().name() + " has no burst template");
  }
  cachedTotalAfterReward_ = endTotalAmount;
}

void CurrencyCounter::OnParticleCollision(engine::SceneObject& other) {
  auto* burst = other.GetComponent<CurrencyExplosion>();
  if (!burst) return;
  // LateUpdate gets here every frame for each live burst. With no arrivals the same number is
  // written again; three arrivals worth 2 each lift 10 to 16.
  SetValue(cachedCoins_ + burst->GetCollisionEvents(sceneObject()) * burst->Value());
}

engine::Vector3 CurrencyCounter::CanvasPlanePoint() const {
  auto* canvas = GetComponentInParent<engine::Canvas>(true);
  if (!canvas) return transform().position();
  engine::Rect r = canvas->PixelRectOf(sceneObject());
  return canvas->ScreenToCanvasPlane({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
}

void CurrencyCounter::Update() {
  // An idle counter stops here; otherwise it would rewrite the total and raise OnCountDone every
  // frame.
  if (explosions_.empty()) return;
  // Runs backwards so that erasing entry i leaves the indices still to visit unchanged. A
  // reference whose burst is already gone is erased too.
  for (size_t i = explosions_.size(); i-- > 0;) {
    CurrencyExplosion* burst = explosions_[i].Get();
    if (burst && !burst->Done()) continue;
    if (burst) engine::Destroy(&burst->sceneObject());
    explosions_.erase(explosions_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!explosions_.empty()) return;
  // The number is settled and the flag cleared before the event, so a listener sees the final
  // state and can start a new reward at once.
  SetValue(cachedTotalAfterReward_);
  isCounting_ = false;
  OnCountDone.Invoke();
}

// The bursts moved in their own Update; count what arrived and keep them aimed at the counter,
// which moves on the screen's plane with the camera.
void CurrencyCounter::LateUpdate() {
  if (explosions_.empty()) return;
  engine::Vector3 point = CanvasPlanePoint();
  for (auto& ref : explosions_) {
    CurrencyExplosion* burst = ref.Get();
    if (!burst) continue;
    OnParticleCollision(burst->sceneObject());
    burst->Aim(sceneObject(), point);
  }
}

void CurrencyCounter::OnDisable() {
  for (auto& ref : explosions_)
    if (CurrencyExplosion* burst = ref.Get()) engine::Destroy(&burst->sceneObject());
  explosions_.clear();
}

// ---- overlay -----------------------------------------------------------------------------------

void CurrencyCounterOverlay::Describe(engine::TypeBuilder<CurrencyCounterOverlay>& t) {
  t.Field("counter", &CurrencyCounterOverlay::counter);
}

void CurrencyCounterOverlay::ShowSavedCoins() {
  SaveGameManager* save = SaveGameManager::Instance();
  // Without a save manager the number on display stays as it was.
  if (save) SetCount(save->Coins());
}

void CurrencyCounterOverlay::Show() {
  BasePanel::Show();
  ShowSavedCoins();
  CentralBus::Subscribe(this, &CurrencyCounterOverlay::CoinCollectedHandler, 0);
  CentralBus::Subscribe(this, &CurrencyCounterOverlay::CoinUsedHandler, 0);
}

void CurrencyCounterOverlay::OnDestroy() {
  CentralBus::Unsubscribe(this, &CurrencyCounterOverlay::CoinCollectedHandler, 0);
  CentralBus::Unsubscribe(this, &CurrencyCounterOverlay::CoinUsedHandler, 0);
}

// While a burst counts coins up, it owns the number shown: the saved count becomes the total it
// settles on, and a coin paid meanwhile takes one off what is shown, so the two stay in step.
void CurrencyCounterOverlay::CoinCollectedHandler(CoinCollected&) {
  CurrencyCounter* c = counter.Get();
  SaveGameManager* save = SaveGameManager::Instance();
  if (c && save && c->IsCounting())
    c->SetPendingTotal(save->Coins());
  else
    ShowSavedCoins();
}

void CurrencyCounterOverlay::CoinUsedHandler(CoinUsed&) {
  CurrencyCounter* c = counter.Get();
  SaveGameManager* save = SaveGameManager::Instance();
  if (c && save && c->IsCounting()) {
    c->SetPendingTotal(save->Coins());
    // With 12 shown and 20 pending, one payment makes them 11 and 19.
    c->SetValue(c->cachedCoins() - 1);
  } else {
    ShowSavedCoins();
  }
}

void CurrencyCounterOverlay::SetCount(int value) {
  if (CurrencyCounter* c = counter.Get()) c->SetValue(value);
}

engine::Vector3 CurrencyCounterOverlay::ToCanvasPlane(engine::Vector3 worldPosition,
                                                      engine::Camera* cam) const {
  if (!cam) cam = engine::Camera::Main();
  auto* ui = Kavel::Base::UiManager::Instance();
  engine::Canvas* canvas = ui ? ui->Canvas() : nullptr;
  // Without a camera or a canvas the world point is passed on unconverted.
  if (!cam || !canvas) return worldPosition;
  engine::Vector3 screen = cam->WorldToScreenPoint(worldPosition);
  return canvas->ScreenToCanvasPlane({screen.x, screen.y});
}

void CurrencyCounterOverlay::RewardCoins(engine::Vector3 worldPosition, int coinCount,
                                         int endTotalAmount, engine::Camera* cam) {
  if (CurrencyCounter* c = counter.Get())
    c->RewardCoins(ToCanvasPlane(worldPosition, cam), coinCount, endTotalAmount);
}

void CurrencyCounterOverlay::RewardCoins(engine::Vector3 worldPosition, int coinCount,
                                         engine::Camera* cam) {
  if (CurrencyCounter* c = counter.Get())
    c->RewardCoins(ToCanvasPlane(worldPosition, cam), coinCount);
}
