/*
 * Registers each record's field by name; coin.h supplies the full type behind the template
 * reference, which the header only declares.
 */
#include "game/economy/variables.h"

#include "game/economy/coin.h"

void PlayerVars::Describe(engine::StructBuilder<PlayerVars>& s) {
  s.Field("buildStrikeToDuration", &PlayerVars::buildStrikeToDuration);
}

void CoinVars::Describe(engine::StructBuilder<CoinVars>& s) {
  s.Field("fab", &CoinVars::fab);
}
