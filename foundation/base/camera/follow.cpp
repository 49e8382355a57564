/*
 * Records positions in a ring and reads back a point at a given distance behind the newest one.
 * AddPosition stores a running path length with each point, so GetPositionFromEnd can turn the
 * distance into a target length and search backwards for the segment holding it. index_ and
 * filled_ tell where the trail ends and starts.
 */
#include "foundation/base/camera/follow.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/math/math_util.h"

namespace Kavel::Base {

void Follow::OnCreate() {
  capacity_ = SLOTS;
  ringPoints_.assign(SLOTS, FollowPoint());
  index_ = -1;
  filled_ = false;
}

void Follow::SetCapacity(int32_t capacity) {
  int32_t clamped = std::clamp(capacity, int32_t{1}, SLOTS);
  if (clamped != capacity)
    engine::Log::Error("Follow on \"" + sceneObject().name() + "\": capacity " +
                       std::to_string(capacity) + " is outside 1.." + std::to_string(SLOTS) +
                       "; using " + std::to_string(clamped));
  capacity_ = clamped;
}

void Follow::Reset() {
  index_ = -1;
  filled_ = false;
}

void Follow::AddPosition(engine::Vector3 position) {
  float step = index_ < 0 ? 0 : engine::Vector3::Distance(ringPoints_[index_].Position, position);
  int32_t next = (index_ + 1) % capacity_;
  if (next < index_) filled_ = true;
  // GetLength still reads the previous newest point here, so index_ may move only after this line.
  ringPoints_[next] = FollowPoint(position, step + GetLength());
  index_ = next;
}

float Follow::GetLength() const {
  return index_ < 0 ? 0 : ringPoints_[index_].DistanceFromStart;
}

engine::Vector3 Follow::GetPositionFromEnd(float distance) const {
  if (index_ < 0) {
    engine::Log::Error("Follow on \"" + sceneObject().name() +
                       "\": GetPositionFromEnd needs a recorded point; call AddPosition first");
    return {};
  }
  float target = std::max(GetLength() - distance, 0.0f);
  int32_t oldest = filled_ ? (index_ + 1) % capacity_ : 0;
  // Walk back from the newest point until the segment [cur, later] holds the target length.
  int32_t later = index_;
  int32_t cur = index_;
  // With lengths 0, 3 and 7 and a distance of 5 the target is 2: the walk stops with cur at length
  // 0 and later at length 3, and t is 2/3.
  while (later != oldest && ringPoints_[cur].DistanceFromStart > target) {
    later = cur;
    cur = cur == 0 ? capacity_ - 1 : cur - 1;
  }
  const FollowPoint& a = ringPoints_[cur];
  const FollowPoint& b = ringPoints_[later];
  // Equal lengths, as for distance 0 or a repeated position, would divide by zero below.
  if (a.DistanceFromStart == b.DistanceFromStart) return b.Position;
  // Past the oldest point `cur` has wrapped to the newest, and the clamp lands on the oldest.
  float t = engine::math::Clamp01((target - a.DistanceFromStart) /
                                  (b.DistanceFromStart - a.DistanceFromStart));
  return engine::Vector3::Lerp(a.Position, b.Position, t);
}

}  // namespace Kavel::Base
