#include "foundation/base/ads/kavel_ads_dummy.h"

#include "engine/core/log.h"

namespace Kavel::Base {
namespace {
// A missing callback is the caller's mistake; say so rather than fail inside the facade.
void CallGiven(const std::function<void()>& callback, const char* operation) {
  if (callback)
    callback();
  else
    engine::Log::Error(std::string("KavelAdsDummy.") + operation +
                       ": no callback given; pass one to learn when the ad is over");
}
}  // namespace

void KavelAdsDummy::ShowInterstitial(int, const std::string&, std::function<void()> done) {
  CallGiven(done, "ShowInterstitial");
}

void KavelAdsDummy::ShowRewardVideo(const std::string&, std::function<void()> success,
                                    std::function<void()>) {
  CallGiven(success, "ShowRewardVideo");
}

}  // namespace Kavel::Base
