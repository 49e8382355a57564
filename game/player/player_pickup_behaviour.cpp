/*
 * Gathers bricks and coins within sensor range on each Update, then switches off the outline once
 * its time is up. Bricks become transition items in the inventory, while coins are pulled closer
 * frame by frame until near enough to be added to the saved count. Coins banked in the same frame
 * are handed to the on-screen counter as one batch.
 */
#include "game/player/player_pickup_behaviour.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "foundation/base/ui/ui_manager.h"
#include "foundation/events/central_bus.h"
#include "game/economy/coin.h"
#include "game/economy/currency_counter.h"
#include "game/events.h"
#include "game/inventory/inventory.h"
#include "game/inventory/inventory_transition.h"
#include "game/shared/save_game_manager.h"
#include "game/structures/brick.h"

void PlayerPickupBehaviour::Describe(engine::TypeBuilder<PlayerPickupBehaviour>& t) {
  t.Field("blinkDuration", &PlayerPickupBehaviour::blinkDuration)
      .Range(0, 1e3)
      .Field("blinkWhite", &PlayerPickupBehaviour::blinkWhite)
      .Field("inventory", &PlayerPickupBehaviour::inventory);
}

void PlayerPickupBehaviour::Start() {
  pickupSensor_ = GetComponent<engine::RangeSensor>();
  if (!pickupSensor_)
    engine::Log::Error("PlayerPickupBehaviour on " + sceneObject().name() +
                       " has no RangeSensor beside it; it collects nothing");
  detectedBricks_.clear();
  detectedCoins_.clear();
  if (blinkWhite) blinkWhite->SetEnabled(false);
  lastBlinkTime_ = -100;
}

void PlayerPickupBehaviour::Update() {
  if (pickupSensor_) {
    CollectBricks();
    CollectCoins();
  }
  // Tested after collecting, so a coin banked in this frame has already renewed the time. With a
  // duration of 0.1, coins at 2.00 and 2.08 keep the outline on until just past 2.18.
  if (blinkWhite && blinkWhite->enabled() &&
      engine::Time::GameTime() > lastBlinkTime_ + blinkDuration)
    blinkWhite->SetEnabled(false);
}

void PlayerPickupBehaviour::CollectBricks() {
  if (!inventory) return;
  pickupSensor_->GetDetectedComponents(detectedBricks_);
  for (Brick* brick : detectedBricks_) {
    // Room is tested again for each brick, because the ones added earlier in this loop may have
    // filled the stack.
    if (!brick->CanBePickedUp() || inventory->IsFull()) continue;
    brick->PickedUp();
    // Asked for once the previous brick has been added, so bricks picked up in one frame get
    // successive slots.
    StackSlot slot = inventory->GetWantedLocalPosition(*brick);
    inventory->AddItem(std::make_unique<InventoryTransitionSeek>(
        *brick, inventory->transform(), slot.position, slot.rotation, 0.0f));
  }
}

void PlayerPickupBehaviour::CollectCoins() {
  pickupSensor_->GetDetectedComponents(detectedCoins_);
  if (detectedCoins_.empty()) return;
  engine::Vector3 target = transform().position() + engine::Vector3{0, ATTRACT_HEIGHT, 0};
  int banked = 0;
  for (Coin* coin : detectedCoins_) {
    if (engine::Vector3::Distance(target, coin->transform().position()) < COLLECT_DISTANCE) {
      engine::Destroy(&coin->sceneObject());
      ++banked;
      // Added before CoinCollected is raised, so listeners see a count that includes this coin.
      if (SaveGameManager* save = SaveGameManager::Instance()) save->AddCoins(1);
      Kavel::Events::CentralBus::Raise(Kavel::Events::CoinCollected{});
      if (blinkWhite) blinkWhite->SetEnabled(true);
      lastBlinkTime_ = engine::Time::GameTime();
    } else {
      coin->Attract(target);
    }
  }
  // The coins banked this frame fly on screen from the player to the counter, which counts them.
  auto* ui = banked > 0 ? Kavel::Base::UiManager::Instance() : nullptr;
  // With nothing banked, ui is null; the null passes on through overlay to counter and the flight
  // is skipped.
  auto* overlay = ui ? ui->GetOverlay<CurrencyCounterOverlay>() : nullptr;
  SaveGameManager* save = SaveGameManager::Instance();
  CurrencyCounter* counter = overlay ? overlay->counter.Get() : nullptr;
  if (counter && counter->currencyExplosionFab && save &&
      overlay->sceneObject().activeInHierarchy()) {
    // The counter showed the new count as each coin was banked; it counts up to it instead.
    if (!counter->IsCounting()) overlay->SetCount(save->Coins() - banked);
    // If 3 coins bring the saved count to 12, an idle counter is first set back to 9 and then runs
    // up to 12. One still counting keeps the number it shows and gets the new total.
    overlay->RewardCoins(target, banked, save->Coins(), nullptr);
  }
}
