/*
 * Stores the interstitial interval and cool-down, counted in levels or in seconds; choosing one
 * basis zeroes the other's two fields, so the latest call decides which is in force.
 */
#include "foundation/base/ads/kavel_ads.h"

namespace Kavel::Base {

void KavelAds::UseLevelBasedISInterval(int levels, int cooldownFromRV) {
  SetISIntervalAndRvCooldown(levels, cooldownFromRV, 0, 0);
}

void KavelAds::UseTimeBasedISInterval(int seconds, int cooldownFromRV) {
  SetISIntervalAndRvCooldown(0, 0, seconds, cooldownFromRV);
}

void KavelAds::SetISIntervalAndRvCooldown(int levels, int levelCooldown, int second,
                                          int secondsCooldown) {
  iSIntervalLevels = levels;
  rVCooldownLevels = levelCooldown;
  iSIntervalSeconds = second;
  rVCooldownSeconds = secondsCooldown;
}

}  // namespace Kavel::Base
