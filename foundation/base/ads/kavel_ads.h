#pragma once
// The facade a game shows ads through, whatever service is behind it. A concrete service
// derives from it; KavelAdsDummy stands in when there is none.
//
// The interval and cool-down fields are stored for the service; the facade applies no timing
// policy of its own. Callbacks passed to the Show… operations must be given (non-empty).

#include <functional>
#include <string>

#include "foundation/base/ads/lock_free_event.h"

namespace Kavel::Base {

class KavelAds {
 public:
  virtual ~KavelAds() = default;

  int iSIntervalSeconds = 30;  // seconds between interstitials
  int rVCooldownSeconds = 30;  // seconds of cool-down after a rewarded video
  int iSIntervalLevels = 0;    // levels between interstitials
  int rVCooldownLevels = 1;    // levels of cool-down after a rewarded video

  // Whether ads other than rewarded videos may be shown; false until SetShowsNonRewardAds.
  bool ShowsNonRewardAds() const { return showsNonRewardAds_; }

  // For listeners of the rewarded video's readiness. Listeners may be added and removed from
  // any thread; a concrete service raises it (the facade never does).
  LockFreeEvent<bool> OnRewardVideoReadyChanged;

  virtual void ShowBanner(const std::string& placement) = 0;
  virtual void HideBanner() = 0;
  // Shows an interstitial if the service wants to, then calls `done`.
  virtual void ShowInterstitial(int level, const std::string& placement,
                                std::function<void()> done) = 0;
  virtual bool IsRewardedVideoReady() = 0;
  virtual void SuggestRewardedVideo(const std::string& placement) = 0;
  // Calls `success` when the reward is earned, `fail` otherwise.
  virtual void ShowRewardVideo(const std::string& placement, std::function<void()> success,
                               std::function<void()> fail) = 0;
  virtual void SetShowsNonRewardAds(bool showAds) { showsNonRewardAds_ = showAds; }

  // Interstitials by level count: levels and cool-down in levels; both second fields become 0.
  void UseLevelBasedISInterval(int levels, int cooldownFromRV);
  // Interstitials by time: seconds and cool-down in seconds; both level fields become 0.
  void UseTimeBasedISInterval(int seconds, int cooldownFromRV);
  // Sets iSIntervalLevels, rVCooldownLevels, iSIntervalSeconds, rVCooldownSeconds in that order.
  void SetISIntervalAndRvCooldown(int levels, int levelCooldown, int second, int secondsCooldown);

 private:
  bool showsNonRewardAds_ = false;
};

}  // namespace Kavel::Base
