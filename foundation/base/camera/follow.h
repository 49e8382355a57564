#pragma once
// A trail of recent positions: a ring of 1000 points, each with the path length from the first
// point recorded since the last Reset. It answers where the recorded path was a given distance
// back from its newest point, e.g. for a follower that trails a leader along the leader's path.
//
// Once the ring has wrapped, each new point overwrites the oldest one; the path lengths keep
// growing across the wrap, so a distance back is always measured along the recorded path.

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"

namespace Kavel::Base {

struct FollowPoint {
  engine::Vector3 Position;
  float DistanceFromStart = 0;  // path length from the first point since the last reset

  FollowPoint() = default;
  FollowPoint(engine::Vector3 pos, float distance) : Position(pos), DistanceFromStart(distance) {}
};

class Follow : public engine::Behaviour {
  ENGINE_TYPE(Follow, engine::Behaviour)
 public:
  static constexpr int32_t SLOTS = 1000;

  // Slots in use; 1000 after the creation step. Settable between 1 and 1000 (the ring has 1000
  // slots); other values are clamped with an error line.
  int32_t Capacity() const { return capacity_; }
  void SetCapacity(int32_t capacity);

  // Forgets the recorded points (their slots are overwritten by the next ones).
  void Reset();
  // Records `position` as the newest point; its path length grows by the step from the previous
  // one.
  void AddPosition(engine::Vector3 position);
  // The path length from the first point to the newest; 0 when nothing is recorded.
  float GetLength() const;
  // The point on the recorded path `distance` back from the newest one: the newest for 0 or
  // less, the oldest recorded point beyond the recorded history. Cost: one slot per point
  // walked back. With nothing recorded: logs an error and returns the origin.
  engine::Vector3 GetPositionFromEnd(float distance) const;

  const std::vector<FollowPoint>& ringPoints() const { return ringPoints_; }
  int32_t index() const { return index_; }  // slot of the newest point; -1 when empty
  bool filled() const { return filled_; }   // the ring has wrapped since the last reset

 protected:
  void OnCreate() override;

 private:
  // Set here too, so a Follow on an object that has not been activated yet already works.
  int32_t capacity_ = SLOTS;
  std::vector<FollowPoint> ringPoints_ = std::vector<FollowPoint>(SLOTS);
  int32_t index_ = -1;
  bool filled_ = false;
};

}  // namespace Kavel::Base
