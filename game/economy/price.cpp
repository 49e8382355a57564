/*
 * Counts a price down coin by coin and shows what is left. Pay updates the number first, tells the
 * owner when nothing remains, and then sends the coin object into the tag to be destroyed.
 */
#include "game/economy/price.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"

void Price::Init(int cost) {
  remainingCost_ = cost;
  Show();
}

void Price::Show() {
  if (priceTxt) priceTxt->SetText(std::to_string(remainingCost_));
}

void Price::Pay(engine::Component& coin) {
  --remainingCost_;
  Show();
  // After Init(3) the third payment gets here. A payment beyond that would notify the owner again.
  if (remainingCost_ <= 0) {
    PriceOwner* owner = nullptr;
    for (const engine::SceneObject* o = &sceneObject(); o && !owner; o = o->parent())
      owner = o->GetInterface<PriceOwner>();
    if (owner)
      owner->BlueprintBought();
    else
      engine::Log::Error("Price tag " + sceneObject().name() +
                         " is not below a Structure; the paid price reveals nothing");
  }
  // Takes the coin's collider out of play for the flight into the tag.
  if (auto* collider = coin.GetComponentInChildren<engine::Collider>(true))
    collider->SetEnabled(false);
  engine::Transform& coinTransform = coin.transform();
  engine::Vector3 tag = transform().position();
  coinTransform.SetPositionAndRotation(tag + engine::Vector3::Up() * COIN_DROP_HEIGHT,
                                       engine::Random::Rotation());
  engine::Ref<engine::SceneObject> coinObject = &coin.sceneObject();
  engine::tween::Move(coinTransform, tag, COIN_FLIGHT_TIME).WhenCompleted([coinObject] {
    // This runs when the flight ends, and the coin object may be gone by then, so the reference is
    // tested first.
    if (coinObject) engine::Destroy(coinObject.Get());
  });
}
