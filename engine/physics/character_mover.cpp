#include "engine/physics/character_mover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/math_util.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

void CharacterMover::OnCreate() {
  CapsuleCollider* c = GetComponent<CapsuleCollider>();
  if (!c) {
    c = sceneObject().AddComponent<CapsuleCollider>();
    c->SetCenter({0, c->height() * 0.5f, 0});
  }
  capsule_ = c;
  // Triggers pair with a mover's colliders even while it stands still.
  PhysicsWorld::Of(World::Get()).MoversChanged();
}

void CharacterMover::OnDestroy() {
  if (auto* physics = World::Get().GetSystem<PhysicsWorld>()) physics->MoversChanged();
}

void CharacterMover::OnDisable() {
  velocity_ = Vector3::Zero();
  currentSpeed_ = 0;
  idle_.valid = false;
}

// The box the steps of a character standing still look into: the capsule, the step height up
// and down, and the skin.
Vector3 CharacterMover::QuietExtents(const Capsule& c) const {
  float margin = std::max(stepOffset, 0.0f) + std::max(skinWidth, 0.0f) + 0.05f;
  return {c.radius + margin, c.height * 0.5f + margin, c.radius + margin};
}

CharacterMover::Capsule CharacterMover::Dimensions() const {
  CapsuleCollider* c = capsule_.Get();
  Vector3 scale = transform().lossyScale();
  if (!c) return {{0, 1, 0}, 0.5f, 2.0f};
  ShapeDescription d = c->Shape(scale);
  Vector3 offset = transform().TransformPoint(c->center()) - transform().position();
  return {offset, d.radius, d.height};
}

bool CharacterMover::IsGround(Vector3 normal) const {
  return normal.y >= std::cos(slopeLimit * math::DEG_TO_RAD) - 1e-4f;
}

// The capsule's round bottom meets the edge of a step at a slant; it is ground when the top
// just behind the edge is walkable and no higher than a step above the feet.
bool CharacterMover::IsStepEdge(const PhysicsHit& hit, float feetY) const {
  if (hit.point.y > feetY + stepOffset + skinWidth) return false;
  Vector3 inward{-hit.normal.x, 0, -hit.normal.z};
  if (inward.SqrMagnitude() < 1e-8f) return false;
  Vector3 probe = hit.point + inward.Normalized() * 0.02f + Vector3{0, 0.05f, 0};
  PhysicsHit top;
  PhysicsWorld& physics = PhysicsWorld::Of(World::Get());
  return physics.RaycastSolid(probe, Vector3::Down(), 0.1f, sceneObject().layer(), capsule_.Get(),
                              top) &&
         IsGround(top.normal);
}

// Moves the capsule along `motion`, sliding along whatever it meets (a few times at most).
Vector3 CharacterMover::Slide(Vector3 position, Vector3 motion, bool horizontalOnly,
                              const Capsule& c, bool* touchedGround) {
  PhysicsWorld& physics = PhysicsWorld::Of(World::Get());
  int layer = sceneObject().layer();
  Vector3 original = motion;
  for (int i = 0; i < 4; ++i) {
    float length = motion.Magnitude();
    if (length < 1e-6f) break;
    PhysicsHit hit;
    Vector3 from = position + c.offset;
    if (!physics.SweepCapsule(from, from + motion, c.radius, c.height, layer, capsule_.Get(),
                              hit)) {
      position += motion;
      break;
    }
    if (touchedGround && IsGround(hit.normal)) *touchedGround = true;
    Vector3 dir = motion / length;
    float travel = std::max(0.0f, hit.distance - skinWidth);
    position += dir * travel;
    Vector3 remaining = dir * (length - travel);
    Vector3 n = hit.normal;
    if (horizontalOnly) {
      n.y = 0;
      if (n.SqrMagnitude() < 1e-8f) break;
      n = n.Normalized();
    }
    remaining -= n * Vector3::Dot(remaining, n);
    // Never slide back against the way we wanted to go.
    if (Vector3::Dot(remaining, original) <= 0) break;
    motion = remaining;
  }
  return position;
}

void CharacterMover::PhysicsUpdate() {
  float dt = Time::FrameTime();
  if (dt <= 0) return;
  PhysicsWorld& physics = PhysicsWorld::Of(World::Get());
  Capsule c = Dimensions();
  Transform& t = transform();
  Vector3 start = t.position();
  bool wantsToMove = direction_.x != 0 || direction_.z != 0;
  if (!wantsToMove && idle_.Matches(*this, start, t.rotation()) &&
      physics.StillQuiet(start + c.offset, QuietExtents(c), capsule_.Get(), idle_.mark))
    return;  // speed, velocity and grounding are what the step that found it still left them
  idle_.valid = false;
  Vector3 position = start + physics.ResolveCapsuleOverlap(start + c.offset, c.radius, c.height,
                                                           sceneObject().layer(), capsule_.Get());

  Vector3 wanted{direction_.x, 0, direction_.z};
  if (wanted.SqrMagnitude() > 1) wanted = wanted.Normalized();
  wanted *= moveSpeed;
  Vector3 horizontal =
      Vector3::MoveTowards({velocity_.x, 0, velocity_.z}, wanted, acceleration * dt);
  float vertical = velocity_.y;
  float g = -physics.gravity().y * gravityScale;
  if (grounded_ && vertical <= 0)
    vertical = 0;
  else
    vertical = std::max(vertical - g * dt, -maxFallSpeed);

  // Up by the step height, across, then down onto whatever is below.
  float raise = grounded_ ? stepOffset : 0.0f;
  Vector3 raised = Slide(position, {0, raise, 0}, false, c, nullptr);
  float raisedBy = raised.y - position.y;
  Vector3 across = Slide(raised, horizontal * dt, true, c, nullptr);
  float fall = vertical < 0 ? -vertical * dt : 0.0f;
  if (vertical > 0) across = Slide(across, {0, vertical * dt, 0}, false, c, nullptr);
  float snap = grounded_ ? stepOffset : 0.0f;
  PhysicsHit hit;
  Vector3 from = across + c.offset;
  float down = raisedBy + fall + snap;
  bool grounded = false;
  if (down > 0 &&
      physics.SweepCapsule(from, from - Vector3{0, down, 0}, c.radius, c.height,
                           sceneObject().layer(), capsule_.Get(), hit) &&
      (IsGround(hit.normal) || IsStepEdge(hit, position.y))) {
    position = across - Vector3{0, std::max(0.0f, hit.distance - skinWidth), 0};
    grounded = true;
  } else {
    // No ground within reach: drop by the raise and this step's fall, sliding down steep faces.
    position = Slide(across, {0, -(raisedBy + fall), 0}, false, c, &grounded);
  }
  if (grounded && vertical < 0) vertical = 0;
  grounded_ = grounded;

  Vector3 moved = position - start;
  currentSpeed_ = Vector3{moved.x, 0, moved.z}.Magnitude() / dt;
  velocity_ = {horizontal.x, vertical, horizontal.z};
  // A wall stops the push into it, so the speed does not build up against it.
  if (currentSpeed_ < horizontal.Magnitude() * 0.999f) {
    Vector3 real{moved.x / dt, 0, moved.z / dt};
    velocity_.x = real.x;
    velocity_.z = real.z;
  }
  t.SetPosition(position);
  if (turnSpeed > 0 && wanted.SqrMagnitude() > 1e-8f) {
    Quaternion target = Quaternion::LookRotation(wanted.Normalized(), Vector3::Up());
    t.SetRotation(Quaternion::RotateTowards(t.rotation(), target, turnSpeed * dt));
  }
  if (!wantsToMove && grounded_ && position == start && velocity_ == Vector3::Zero()) {
    idle_.position = start;
    idle_.rotation = t.rotation();
    idle_.layer = sceneObject().layer();
    idle_.stepOffset = stepOffset;
    idle_.skinWidth = skinWidth;
    idle_.slopeLimit = slopeLimit;
    idle_.gravityScale = gravityScale;
    idle_.valid =
        physics.TakeQuietMark(start + c.offset, QuietExtents(c), capsule_.Get(), idle_.mark);
  }
}

}  // namespace engine
