#pragma once
// A buildable structure's price tag: a world-space number showing how many coins are still
// missing. Its structure initialises it once with its price; the player then pays coin by coin.
// The payment that brings the cost to 0 starts the structure's blueprint reveal.

#include "engine/core/behaviour.h"
#include "engine/render/text_renderer.h"

// What a price tag tells when its last coin is paid. The tag looks on its own object and then up
// its ancestors for the first component implementing this; a Structure does, and reveals its
// blueprint.
class PriceOwner {
  ENGINE_INTERFACE(PriceOwner, "PriceOwner")
 public:
  virtual ~PriceOwner() = default;
  virtual void BlueprintBought() = 0;
};

class Price : public engine::Behaviour {
  ENGINE_TYPE(Price, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Price>& t) { t.Field("priceTxt", &Price::priceTxt); }

  static constexpr float COIN_DROP_HEIGHT = 2.0f;  // a paid coin starts this far above the tag
  static constexpr float COIN_FLIGHT_TIME = 0.1f;  // seconds into the tag, then it is destroyed

  engine::Ref<engine::TextRenderer> priceTxt;  // authored

  int RemainingCost() const { return remainingCost_; }

  void Init(int cost);  // remaining cost = cost, shown in plain decimal digits
  // Accounts for one coin and flies the coin object (a component on it, e.g. the coin itself,
  // already paid for from the stored coins) into the tag, where it is destroyed. Counts down
  // also below 0: callers check RemainingCost first.
  void Pay(engine::Component& coin);

 private:
  void Show();
  int remainingCost_ = 0;
};
