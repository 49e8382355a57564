#pragma once
// For benchmarks: the bodies and colliders of a physics world copied into a Bullet world of its
// own, with none of the engine around it (no records, no syncing with transforms, no triggers;
// only the bodies' spin limit, which changes how they move). Stepped side by side with the original
// from the same start, it shows what the engine adds per step. The copy has the same shapes,
// masses, inertias, poses, velocities, damping, layers and sleeping states, and the same Bullet
// world set-up (settled bodies get no new bounds and no motion prediction), so the difference is
// the engine's alone.

#include <cstddef>
#include <memory>

namespace engine {

class PhysicsWorld;

class BareBulletCopy {
 public:
  explicit BareBulletCopy(PhysicsWorld& world);  // joins the world's pending bodies first
  ~BareBulletCopy();
  BareBulletCopy(const BareBulletCopy&) = delete;
  BareBulletCopy& operator=(const BareBulletCopy&) = delete;

  // Brings the copy up to the world's bodies as they are now: copies of bodies and static solids
  // that left it leave the copy, and new ones are copied in, so that the copy goes through the
  // same history (a level's bricks coming and going) as the world it stands beside.
  void Follow(PhysicsWorld& world);
  void Step(float step);  // one Bullet step, as the physics world takes them
  size_t bodyCount() const;
  size_t awakeBodyCount() const;  // dynamic bodies not asleep

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace engine
