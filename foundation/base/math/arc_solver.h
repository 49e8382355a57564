#pragma once
// Projectile arcs: closed-form polynomial root finders and ballistic launch solvers.
// World space, y up; `gravity` is a positive magnitude (the lateral solvers return the
// gravity they need). Roots that do not exist are set to not-a-number.

#include "engine/math/vector3.h"

namespace Kavel::Base {

struct ArcSolver {
  // True when -1e-9 < d < 1e-9.
  static bool IsZero(double d);
  // Real roots of c0·x² + c1·x + c2 = 0; returns their count (0, 1 or 2).
  static int SolveQuadric(double c0, double c1, double c2, double& s0, double& s1);
  // Real roots of c0·x³ + c1·x² + c2·x + c3 = 0; returns 0 to 3.
  static int SolveCubic(double c0, double c1, double c2, double c3, double& s0, double& s1,
                        double& s2);
  // Real roots of c0·x⁴ + c1·x³ + c2·x² + c3·x + c4 = 0; returns 0 to 4.
  static int SolveQuartic(double c0, double c1, double c2, double c3, double c4, double& s0,
                          double& s1, double& s2, double& s3);

  // Horizontal range of a 45° launch from `initial_height` above the landing plane.
  static float ballistic_range(float speed, float gravity, float initial_height);

  // Launch velocities of length proj_speed that hit a fixed target (low arc in s0, high in s1);
  // returns 0 (out of reach), 1 or 2.
  static int solve_ballistic_arc(engine::Vector3 proj_pos, float proj_speed, engine::Vector3 target,
                                 float gravity, engine::Vector3& s0, engine::Vector3& s1);
  // The same for a target moving at constant velocity; the earliest hits first.
  static int solve_ballistic_arc(engine::Vector3 proj_pos, float proj_speed,
                                 engine::Vector3 target_pos, engine::Vector3 target_velocity,
                                 float gravity, engine::Vector3& s0, engine::Vector3& s1);

  // A launch at horizontal speed lateral_speed whose arc peaks at height max_height and lands on
  // the target; `gravity` is the downward acceleration that makes it so. False (velocity zero,
  // gravity NaN) when the target is straight above or below the start.
  static bool solve_ballistic_arc_lateral(engine::Vector3 proj_pos, float lateral_speed,
                                          engine::Vector3 target_pos, float max_height,
                                          engine::Vector3& fire_velocity, float& gravity);
  // The same for a moving target, peaking max_height_offset above the higher of start and impact.
  static bool solve_ballistic_arc_lateral(engine::Vector3 proj_pos, float lateral_speed,
                                          engine::Vector3 target, engine::Vector3 target_velocity,
                                          float max_height_offset, engine::Vector3& fire_velocity,
                                          float& gravity, engine::Vector3& impact_point);
};

}  // namespace Kavel::Base
