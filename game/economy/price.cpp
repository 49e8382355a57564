#include "game/economy/price.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "game/structures/structure.h"

void Price::Init(int cost) {
  remainingCost = cost;
  Show();
}

void Price::Show() {
  if (priceTxt) priceTxt->SetText(std::to_string(remainingCost));
}

void Price::Pay(engine::Component& coin) {
  --remainingCost;
  Show();
  if (remainingCost <= 0) {
    if (auto* structure = GetComponentInParent<Structure>(true))
      structure->BlueprintBought();
    else
      engine::Log::Error("Price tag " + sceneObject().name() + " is not below a Structure; the paid price reveals nothing");
  }
  if (auto* collider = coin.GetComponentInChildren<engine::Collider>(true)) collider->SetEnabled(false);
  engine::Transform& coinTransform = coin.transform();
  engine::Vector3 tag = transform().position();
  coinTransform.SetPositionAndRotation(tag + engine::Vector3::Up() * COIN_DROP_HEIGHT, engine::Random::Rotation());
  engine::Ref<engine::SceneObject> coinObject = &coin.sceneObject();
  engine::tween::Move(coinTransform, tag, COIN_FLIGHT_TIME).WhenCompleted([coinObject] {
    if (coinObject) engine::Destroy(coinObject.Get());
  });
}
