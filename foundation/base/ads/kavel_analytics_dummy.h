#pragma once
// The analytics facade without a service: every report is dropped.

#include "foundation/base/ads/kavel_analytics.h"

namespace Kavel::Base {

class KavelAnalyticsDummy : public KavelAnalytics {
 public:
  void OnLevelStarted(int) override {}
  void OnLevelCompleted(int) override {}
  void OnLevelCompleted(int, int) override {}
  void OnLevelFailed(int) override {}
  void OnLevelFailed(int, int) override {}
  void TrackDesignEvent(const std::string&, float) override {}
};

}  // namespace Kavel::Base
