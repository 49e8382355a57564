#pragma once
// The game-wide tuning asset: the player's record and the coin template record. The main object
// holds it; code reaches it through GameVariables() (game_variables.h). It sits with the coins
// because its coin record names the coin type and the chest, below the player and the game
// flow, reads it.

#include "engine/core/asset.h"
#include "engine/math/curve.h"

class Coin;

struct PlayerVars {
  // Build strike (build steps already made in the current run, 0 for the first brick) →
  // seconds the next build step lasts.
  engine::Curve buildStrikeToDuration;
  static void Describe(engine::StructBuilder<PlayerVars>& s);
};

struct CoinVars {
  engine::Ref<Coin> fab;  // the template every coin is made from (chests, payments)
  static void Describe(engine::StructBuilder<CoinVars>& s);
};

class Variables : public engine::Asset {
  ENGINE_TYPE(Variables, engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<Variables>& t) {
    t.Field("player", &Variables::player).Field("coin", &Variables::coin);
  }
  PlayerVars player;
  CoinVars coin;
};
