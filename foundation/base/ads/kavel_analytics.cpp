/*
 * Builds level names without padding, so 12 gives "Level_12".
 */
#include "foundation/base/ads/kavel_analytics.h"

namespace Kavel::Base {

std::string KavelAnalytics::LevelToString(int level) {
  return "Level_" + std::to_string(level);
}

}  // namespace Kavel::Base
