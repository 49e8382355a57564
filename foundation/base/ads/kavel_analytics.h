#pragma once
// The facade a game reports progress through, whatever analytics service is behind it. A
// concrete service derives from it and names levels with LevelToString; KavelAnalyticsDummy
// stands in when there is none.

#include <string>

namespace Kavel::Base {

class KavelAnalytics {
 public:
  virtual ~KavelAnalytics() = default;

  virtual void OnLevelStarted(int level) = 0;
  virtual void OnLevelCompleted(int level) = 0;
  virtual void OnLevelCompleted(int level, int score) = 0;
  virtual void OnLevelFailed(int level) = 0;
  virtual void OnLevelFailed(int level, int score) = 0;
  virtual void TrackDesignEvent(const std::string& eventName, float eventValue) = 0;

  // "Level_" and the level number in decimal: 7 gives "Level_7".
  static std::string LevelToString(int level);
};

}  // namespace Kavel::Base
