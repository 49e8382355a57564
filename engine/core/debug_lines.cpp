/*
 * Finds or creates a world's DebugLines and stamps each added line with that world's clock. Add
 * and Visible drop expired lines first, so nothing has to call an update.
 */
#include "engine/core/debug_lines.h"

#include <algorithm>

namespace engine {

DebugLines& DebugLines::Of(World& world) {
  if (auto* existing = world.GetSystem<DebugLines>()) return *existing;
  return *world.AddSystem(std::unique_ptr<DebugLines>(new DebugLines(world)));
}

void DebugLines::Add(Vector3 from, Vector3 to, Color color, float duration, bool depthTest) {
  Expire();
  DebugLine line{from,
                 to,
                 color,
                 std::max(duration, 0.0f),
                 depthTest,
                 world_.clock().gameTime,
                 world_.clock().frameCount};
  lines_.push_back(line);
  // The history is a development aid; it keeps the most recent lines only.
  if (history_.size() >= 100000) history_.erase(history_.begin(), history_.begin() + 50000);
  history_.push_back(line);
}

const std::vector<DebugLine>& DebugLines::Visible() {
  Expire();
  return lines_;
}

void DebugLines::Clear() {
  lines_.clear();
  history_.clear();
}

void DebugLines::Expire() {
  const double now = world_.clock().gameTime;
  const uint64_t frame = world_.clock().frameCount;
  // A line stays through the frame that added it, whatever its duration. After that, one added at
  // 2.0 for 0.5 seconds goes once game time passes 2.5, with 1e-9 of slack for rounding.
  std::erase_if(lines_, [&](const DebugLine& l) {
    return l.frame != frame && now > l.addedAt + l.duration + 1e-9;
  });
}

}  // namespace engine
