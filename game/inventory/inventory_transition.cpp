/*
 * Moves an item towards an inventory frame by frame, either homing in on a slot that may itself
 * move or flying an arc to a fixed point. Both note the game time at construction, wait out the
 * delay, spend one frame on starting and move from the next frame on. They only set the completion
 * flag; stacking the item is left to the owner that calls Update.
 */
#include "game/inventory/inventory_transition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "foundation/base/math/arc_solver.h"
#include "game/shared/level_root.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

void ParkUnderLevel(InventoryItem& item) {
  item.sceneObject().SetParent(FindLevelRoot(item.sceneObject()), true);
}

// Turns `from` towards `to` by at most maxDegrees, interpolating on the sphere.
Quaternion TurnTowards(Quaternion from, Quaternion to, float maxDegrees) {
  // A quaternion and its negative are the same rotation, so the sign is dropped; the cap keeps
  // acos within its domain.
  float dot = std::min(std::fabs(Quaternion::Dot(from, to)), 1.0f);
  // The dot product is the cosine of half the angle: 0.7071 gives 45 degrees, doubled to 90.
  // Nearly equal rotations count as 0 and return early, which avoids a division by zero.
  float angle = dot > 0.999999f ? 0.0f : std::acos(dot) * 2.0f * 57.29578f;
  if (angle == 0.0f) return to;
  return Quaternion::Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace

InventoryTransitionSeek::InventoryTransitionSeek(InventoryItem& item,
                                                 engine::Transform& endTransform,
                                                 Vector3 endLocalPosition,
                                                 Quaternion endLocalRotation, float delay)
    : endTransform_(&endTransform),
      endLocalPosition_(endLocalPosition),
      endLocalRotation_(endLocalRotation),
      delay_(delay),
      startTime_(engine::Time::GameTime()) {
  item_ = &item;
  ParkUnderLevel(item);
}

void InventoryTransitionSeek::Update() {
  InventoryItem* it = item_.Get();
  engine::Transform* end = endTransform_.Get();
  if (!it || !end) return;
  if (!isRunning_) {
    if (engine::Time::GameTime() >= startTime_ + delay_) {
      isRunning_ = true;
      // Parked again, so a parent given to the item during the delay does not carry it along in
      // flight.
      ParkUnderLevel(*it);
    }
    return;
  }
  engine::Transform& t = it->transform();
  const float dt = engine::Time::FrameTime();
  // Worked out anew each frame, because the end transform may have moved since the last one.
  Vector3 target = end->TransformPoint(endLocalPosition_);
  t.SetPosition(Vector3::MoveTowards(t.position(), target, SPEED * dt));
  t.SetRotation(TurnTowards(t.rotation(), end->rotation() * endLocalRotation_, TURN_SPEED * dt));
  target = end->TransformPoint(endLocalPosition_);
  if (Vector3::Distance(t.position(), target) < ARRIVED) isComplete_ = true;
}

InventoryTransitionArc::InventoryTransitionArc(InventoryItem& item, Vector3 endPosition,
                                               float delay)
    : endPosition_(endPosition), delay_(delay), startTime_(engine::Time::GameTime()) {
  item_ = &item;
}

void InventoryTransitionArc::Update() {
  InventoryItem* it = item_.Get();
  if (!it) return;
  engine::Transform& t = it->transform();
  if (!isRunning_) {
    if (engine::Time::GameTime() >= startTime_ + delay_) {
      isRunning_ = true;
      Vector3 from = t.position();
      // From height 0.5 to a landing point at 2 the peak is 3.4.
      float peak = std::max(from.y, endPosition_.y) + PEAK_HEIGHT;
      float g = 0;
      if (Kavel::Base::ArcSolver::solve_ballistic_arc_lateral(from, LATERAL_SPEED, endPosition_,
                                                              peak, velocity_, g))
        gravity_ = Vector3{0, -g, 0};
      else
        engine::Log::Warning("Buuuuuh");
      // The constructor leaves the parent alone, so the item keeps it until the throw starts.
      ParkUnderLevel(*it);
    }
    return;
  }
  const float dt = engine::Time::FrameTime();
  velocity_ += gravity_ * dt;
  t.SetPosition(t.position() + velocity_ * dt);
  Vector3 p = t.position();
  if (Vector3::Distance(p, endPosition_) < ARRIVED)
    isComplete_ = true;
  else if (velocity_.y < 0 && p.y < endPosition_.y)
    isComplete_ = true;
}
