#pragma once
// The ad facade without a service: no banners, every interstitial is skipped at once and every
// rewarded video is granted at once, inside the call.

#include "foundation/base/ads/kavel_ads.h"

namespace Kavel::Base {

class KavelAdsDummy : public KavelAds {
 public:
  void ShowBanner(const std::string&) override {}
  void HideBanner() override {}
  void ShowInterstitial(int level, const std::string& placement,
                        std::function<void()> done) override;  // calls done before returning
  bool IsRewardedVideoReady() override { return true; }
  void SuggestRewardedVideo(const std::string&) override {}
  // Calls success before returning; fail is never called.
  void ShowRewardVideo(const std::string& placement, std::function<void()> success,
                       std::function<void()> fail) override;
};

}  // namespace Kavel::Base
