/*
 * Finds real roots of polynomials up to degree four and computes launch velocities for
 * projectiles. The root finders build on each other: the quartic calls the cubic for a helper root
 * and the quadratic for its two factors. The launch solvers for a moving target reduce the hit
 * condition to a polynomial in flight time and keep positive roots, while those for a fixed target
 * use direct formulas. The methods share no state.
 */
#include "foundation/base/math/arc_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Kavel::Base {

using engine::Vector3;

namespace {
constexpr double QUIET_NAN = std::numeric_limits<double>::quiet_NaN();
constexpr double PI = 3.14159265358979323846;

// Horizontal unit direction, zero for lengths of 1e-5 or less.
Vector3 Flat(Vector3 v) {
  Vector3 f{v.x, 0, v.z};
  float m = f.Magnitude();
  return m > 1e-5f ? f / m : Vector3::Zero();
}
}  // namespace

bool ArcSolver::IsZero(double d) {
  return d > -1e-9 && d < 1e-9;
}

int ArcSolver::SolveQuadric(double c0, double c1, double c2, double& s0, double& s1) {
  s0 = s1 = QUIET_NAN;
  double p = c1 / (2 * c0);
  double q = c2 / c0;
  double D = p * p - q;
  if (IsZero(D)) {
    s0 = -p;
    return 1;
  }
  if (D < 0) return 0;
  double sqrtD = std::sqrt(D);
  s0 = sqrtD - p;
  s1 = -sqrtD - p;
  return 2;
}

int ArcSolver::SolveCubic(double c0, double c1, double c2, double c3, double& s0, double& s1,
                          double& s2) {
  s0 = s1 = s2 = QUIET_NAN;
  int num;
  // Normal form x³ + Ax² + Bx + C, then x = y - A/3 gives y³ + 3py + 2q = 0.
  double A = c1 / c0, B = c2 / c0, C = c3 / c0;
  double sqA = A * A;
  double p = 1.0 / 3 * (-1.0 / 3 * sqA + B);
  double q = 1.0 / 2 * (2.0 / 27 * A * sqA - 1.0 / 3 * A * B + C);
  double cbp = p * p * p;
  double D = q * q + cbp;
  if (IsZero(D)) {
    if (IsZero(q)) {
      s0 = 0;
      num = 1;
    } else {
      double u = std::cbrt(-q);
      s0 = 2 * u;
      s1 = -u;
      num = 2;
    }
  } else if (D < 0) {
    // D < 0 implies p < 0, so both square roots are real. For x³ - 6x² + 11x - 6, p = -1/3 and q =
    // 0 give 1, 0 and -1, and removing the shift A/3 = -2 below turns them into 3, 2 and 1.
    double phi = 1.0 / 3 * std::acos(-q / std::sqrt(-cbp));
    double t = 2 * std::sqrt(-p);
    s0 = t * std::cos(phi);
    s1 = -t * std::cos(phi + PI / 3);
    s2 = -t * std::cos(phi - PI / 3);
    num = 3;
  } else {
    double sqrtD = std::sqrt(D);
    double u = std::cbrt(sqrtD - q);
    double v = -std::cbrt(sqrtD + q);
    s0 = u + v;
    num = 1;
  }
  double sub = 1.0 / 3 * A;
  if (num > 0) s0 -= sub;
  if (num > 1) s1 -= sub;
  if (num > 2) s2 -= sub;
  return num;
}

int ArcSolver::SolveQuartic(double c0, double c1, double c2, double c3, double c4, double& s0,
                            double& s1, double& s2, double& s3) {
  s0 = s1 = s2 = s3 = QUIET_NAN;
  double s[4] = {QUIET_NAN, QUIET_NAN, QUIET_NAN, QUIET_NAN};
  int num;
  // Normal form, then x = y - A/4 removes the cubic term: y⁴ + py² + qy + r = 0.
  double A = c1 / c0, B = c2 / c0, C = c3 / c0, D = c4 / c0;
  double sqA = A * A;
  double p = -3.0 / 8 * sqA + B;
  double q = 1.0 / 8 * sqA * A - 1.0 / 2 * A * B + C;
  double r = -3.0 / 256 * sqA * sqA + 1.0 / 16 * sqA * B - 1.0 / 4 * A * C + D;
  if (IsZero(r)) {
    // y (y³ + py + q) = 0
    num = SolveCubic(1, 0, p, q, s[0], s[1], s[2]);
    s[num++] = 0;
  } else {
    // One root of the resolvent cubic splits the quartic into two quadratics.
    double z, unused1, unused2;
    SolveCubic(1, -1.0 / 2 * p, -r, 1.0 / 2 * r * p - 1.0 / 8 * q * q, z, unused1, unused2);
    // The square roots of these split the quartic into factors y² ± vy + (z ∓ u). For y⁴ - 5y² +
    // 4, z = 2 gives u = 0 and v = 3, hence the roots -1, -2, 2 and 1. Values near zero are taken
    // as zero to absorb rounding.
    double u = z * z - r;
    double v = 2 * z - p;
    if (IsZero(u))
      u = 0;
    else if (u > 0)
      u = std::sqrt(u);
    else
      return 0;
    if (IsZero(v))
      v = 0;
    else if (v > 0)
      v = std::sqrt(v);
    else
      return 0;
    // The sign of v follows q so that multiplying the two factors gives back the linear term qy.
    num = SolveQuadric(1, q < 0 ? -v : v, z - u, s[0], s[1]);
    double t0, t1;
    int more = SolveQuadric(1, q < 0 ? v : -v, z + u, t0, t1);
    if (more > 0) s[num] = t0;
    if (more > 1) s[num + 1] = t1;
    num += more;
  }
  double sub = 1.0 / 4 * A;
  for (int i = 0; i < num; ++i) s[i] -= sub;
  s0 = s[0];
  s1 = s[1];
  s2 = s[2];
  s3 = s[3];
  return num;
}

// Horizontal speed times flight time. Speed 10, gravity 10 and height 0 give 0.7071 * (7.071 +
// 7.071) = 10.
float ArcSolver::ballistic_range(float speed, float gravity, float initial_height) {
  const float c = 0.70710677f;  // cos 45°
  return (speed * c / gravity) *
         (speed * c + std::sqrt(speed * speed * c * c + 2 * gravity * initial_height));
}

int ArcSolver::solve_ballistic_arc(Vector3 proj_pos, float proj_speed, Vector3 target,
                                   float gravity, Vector3& s0, Vector3& s1) {
  s0 = s1 = Vector3::Zero();
  Vector3 diff = target - proj_pos;
  Vector3 diffXZ{diff.x, 0, diff.z};
  float x = diffXZ.Magnitude();
  float y = diff.y;
  float s = proj_speed, g = gravity;
  float s2 = s * s, s4 = s2 * s2;
  // Negative when no launch angle reaches the target. With speed 10, gravity 10 and a level
  // target, D is zero at x = 10, where both angles are 45° and one solution is returned.
  float D = s4 - g * (g * x * x + 2 * y * s2);
  if (D < 0) return 0;
  float root = std::sqrt(D);
  float low = std::atan2(s2 - root, g * x);
  float high = std::atan2(s2 + root, g * x);
  Vector3 ground = Flat(diff);
  s0 = ground * std::cos(low) * s + Vector3::Up() * std::sin(low) * s;
  if (low == high) return 1;
  s1 = ground * std::cos(high) * s + Vector3::Up() * std::sin(high) * s;
  return 2;
}

int ArcSolver::solve_ballistic_arc(Vector3 proj_pos, float proj_speed, Vector3 target_pos,
                                   Vector3 target_velocity, float gravity, Vector3& s0,
                                   Vector3& s1) {
  s0 = s1 = Vector3::Zero();
  // Where the projectile is at time t, with the target's motion: a quartic in t.
  double G = gravity;
  double H = target_pos.x - proj_pos.x, J = target_pos.z - proj_pos.z,
         K = target_pos.y - proj_pos.y;
  double P = target_velocity.x, Q = target_velocity.y, R = target_velocity.z, S = proj_speed;
  // A hit at time t needs (H + Pt)² + (J + Rt)² + (K + Qt - Lt²)² = S²t²; the coefficients below
  // are that equation expanded.
  double L = -0.5 * G;
  double c0 = L * L;
  double c1 = -2 * Q * L;
  double c2 = Q * Q - 2 * K * L - S * S + P * P + R * R;
  double c3 = 2 * K * Q + 2 * H * P + 2 * J * R;
  double c4 = K * K + H * H + J * J;
  double t[4];
  int n = SolveQuartic(c0, c1, c2, c3, c4, t[0], t[1], t[2], t[3]);
  std::vector<double> times;
  for (int i = 0; i < n; ++i)
    if (t[i] > 0) times.push_back(t[i]);
  // SolveQuartic returns its roots unsorted, and more than two may be positive; sorting lets the
  // loop keep the two earliest.
  std::sort(times.begin(), times.end());
  Vector3* out[2] = {&s0, &s1};
  int found = 0;
  for (double time : times) {
    if (found == 2) break;
    *out[found++] = Vector3{static_cast<float>((H + P * time) / time),
                            static_cast<float>((K + Q * time - L * time * time) / time),
                            static_cast<float>((J + R * time) / time)};
  }
  return found;
}

bool ArcSolver::solve_ballistic_arc_lateral(Vector3 proj_pos, float lateral_speed,
                                            Vector3 target_pos, float max_height,
                                            Vector3& fire_velocity, float& gravity) {
  fire_velocity = Vector3::Zero();
  gravity = std::numeric_limits<float>::quiet_NaN();
  Vector3 d{target_pos.x - proj_pos.x, 0, target_pos.z - proj_pos.z};
  float L = d.Magnitude();
  if (L == 0) return false;
  float time = L / lateral_speed;
  fire_velocity = Flat(d) * lateral_speed;
  // The arc through heights a (start), b (peak, halfway) and c (landing).
  float a = proj_pos.y, b = max_height, c = target_pos.y;
  // With a = c = 0, b = 5 and time = 2, gravity is 10 and the upward speed is 10.
  gravity = -4 * (a - 2 * b + c) / (time * time);
  fire_velocity.y = -(3 * a - 4 * b + c) / time;
  return true;
}

bool ArcSolver::solve_ballistic_arc_lateral(Vector3 proj_pos, float lateral_speed, Vector3 target,
                                            Vector3 target_velocity, float max_height_offset,
                                            Vector3& fire_velocity, float& gravity,
                                            Vector3& impact_point) {
  fire_velocity = Vector3::Zero();
  impact_point = Vector3::Zero();
  gravity = 0;
  Vector3 d{target.x - proj_pos.x, 0, target.z - proj_pos.z};
  Vector3 v{target_velocity.x, 0, target_velocity.z};
  // Squares |d + vt| = lateral_speed * t. A target 10 away fleeing at 3 from a launch at 5 gives
  // -16t² + 60t + 100 = 0, with roots 5 and -1.25, so the hit comes at 5.
  double c0 = Vector3::Dot(v, v) - lateral_speed * lateral_speed;
  double c1 = 2 * Vector3::Dot(d, v);
  double c2 = Vector3::Dot(d, d);
  double t0, t1;
  int n = SolveQuadric(c0, c1, c2, t0, t1);
  bool valid0 = n > 0 && t0 > 0, valid1 = n > 1 && t1 > 0;
  if (!valid0 && !valid1) return false;
  float time = static_cast<float>(valid0 && valid1 ? std::min(t0, t1) : valid0 ? t0 : t1);
  // The target's vertical motion, left out of the horizontal equation, enters here, so the arc
  // ends at its height at hit time.
  impact_point = target + target_velocity * time;
  fire_velocity = Flat(impact_point - proj_pos) * lateral_speed;
  float a = proj_pos.y, b = std::max(proj_pos.y, impact_point.y) + max_height_offset,
        c = impact_point.y;
  gravity = -4 * (a - 2 * b + c) / (time * time);
  fire_velocity.y = -(3 * a - 4 * b + c) / time;
  return true;
}

}  // namespace Kavel::Base
