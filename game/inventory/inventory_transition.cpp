#include "game/inventory/inventory_transition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "foundation/base/arc_solver.h"
#include "game/structures/level_root.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

void ParkUnderLevel(InventoryItem& item) {
  item.sceneObject().SetParent(FindLevelRoot(item.sceneObject()), true);
}

// Turns `from` towards `to` by at most maxDegrees, interpolating on the sphere.
Quaternion TurnTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float dot = std::min(std::fabs(Quaternion::Dot(from, to)), 1.0f);
  float angle = dot > 0.999999f ? 0.0f : std::acos(dot) * 2.0f * 57.29578f;
  if (angle == 0.0f) return to;
  return Quaternion::Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace

InventoryTransitionSeek::InventoryTransitionSeek(InventoryItem& item, engine::Transform& endTransform,
                                                 Vector3 endLocalPosition, Quaternion endLocalRotation, float delay)
    : delay(delay), startTime(engine::Time::GameTime()) {
  this->item = &item;
  ParkUnderLevel(item);
  this->endTransform = &endTransform;
  this->endLocalPosition = endLocalPosition;
  this->endLocalRotation = endLocalRotation;
}

void InventoryTransitionSeek::Update() {
  InventoryItem* it = item.Get();
  engine::Transform* end = endTransform.Get();
  if (!it || !end) return;
  if (!isRunning) {
    if (engine::Time::GameTime() >= startTime + delay) {
      isRunning = true;
      ParkUnderLevel(*it);
    }
    return;
  }
  engine::Transform& t = it->transform();
  const float dt = engine::Time::FrameTime();
  Vector3 target = end->TransformPoint(endLocalPosition);
  t.SetPosition(Vector3::MoveTowards(t.position(), target, SPEED * dt));
  t.SetRotation(TurnTowards(t.rotation(), end->rotation() * endLocalRotation, TURN_SPEED * dt));
  target = end->TransformPoint(endLocalPosition);
  if (Vector3::Distance(t.position(), target) < ARRIVED) isComplete = true;
}

InventoryTransitionArc::InventoryTransitionArc(InventoryItem& item, Vector3 endPosition, float delay)
    : endPosition(endPosition), delay(delay), startTime(engine::Time::GameTime()) {
  this->item = &item;
}

void InventoryTransitionArc::Update() {
  InventoryItem* it = item.Get();
  if (!it) return;
  engine::Transform& t = it->transform();
  if (!isRunning) {
    if (engine::Time::GameTime() >= startTime + delay) {
      isRunning = true;
      Vector3 from = t.position();
      float peak = std::max(from.y, endPosition.y) + PEAK_HEIGHT;
      float g = 0;
      if (Kavel::Base::ArcSolver::solve_ballistic_arc_lateral(from, LATERAL_SPEED, endPosition, peak, velocity, g))
        gravity = Vector3{0, -g, 0};
      else
        engine::Log::Warning("Buuuuuh");
      ParkUnderLevel(*it);
    }
    return;
  }
  const float dt = engine::Time::FrameTime();
  velocity += gravity * dt;
  t.SetPosition(t.position() + velocity * dt);
  Vector3 p = t.position();
  if (Vector3::Distance(p, endPosition) < ARRIVED)
    isComplete = true;
  else if (velocity.y < 0 && p.y < endPosition.y)
    isComplete = true;
}
