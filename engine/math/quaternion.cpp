#include "engine/math/quaternion.h"

#include <algorithm>

namespace engine {
namespace {

constexpr Quaternion Conjugate(Quaternion q) {
  return {-q.x, -q.y, -q.z, q.w};
}
constexpr Quaternion Negated(Quaternion q) {
  return {-q.x, -q.y, -q.z, -q.w};
}

// Degrees in [0, 360).
float Wrap360(float degrees) {
  float wrapped = math::Repeat(degrees, 360.0f);
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
  // qY * qX * qZ multiplied out.
  float hx = x * math::DEG_TO_RAD * 0.5f;
  float hy = y * math::DEG_TO_RAD * 0.5f;
  float hz = z * math::DEG_TO_RAD * 0.5f;
  float cx = std::cos(hx), sx = std::sin(hx);
  float cy = std::cos(hy), sy = std::sin(hy);
  float cz = std::cos(hz), sz = std::sin(hz);
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::EulerAngles() const {
  float norm = Magnitude();
  if (norm < 1e-12f) return Vector3::Zero();
  Quaternion q{x / norm, y / norm, z / norm, w / norm};
  // The rotation matrix R = Ry · Rx · Rz has row 1 = (cx·sz, cx·cz, -sx) and column 2 =
  // (sy·cx, -sx, cy·cx), which is all the angles need.
  float r10 = 2.0f * (q.x * q.y + q.z * q.w);
  float r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  float r12 = 2.0f * (q.y * q.z - q.x * q.w);
  float r02 = 2.0f * (q.x * q.z + q.y * q.w);
  float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  float cosX = std::sqrt(r10 * r10 + r11 * r11);
  float pitch = std::atan2(-r12, cosX);
  float yaw;
  if (cosX > 1e-5f) {
    yaw = std::atan2(r02, r22);
  } else {
    // Gimbal lock: only yaw ∓ roll is determined; put it all in the yaw. Column 0 then reads
    // (cos(yaw ∓ roll), ·, -sin(yaw ∓ roll)).
    float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    float r20 = 2.0f * (q.x * q.z - q.y * q.w);
    yaw = std::atan2(-r20, r00);
  }
  // Roll is whatever remains once yaw and pitch are undone. Reading it from the matrix would
  // lose precision near the lock, where its entries shrink toward rounding noise; taking the
  // remainder keeps Euler(EulerAngles()) equal to the rotation there too.
  Quaternion rest = Inverse(Euler(pitch * math::RAD_TO_DEG, yaw * math::RAD_TO_DEG, 0.0f)) * q;
  float roll = 2.0f * std::atan2(rest.z, rest.w);
  return {Wrap360(pitch * math::RAD_TO_DEG), Wrap360(yaw * math::RAD_TO_DEG),
          Wrap360(roll * math::RAD_TO_DEG)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
  Vector3 unit = axis.Normalized();
  if (unit == Vector3::Zero()) return Identity();
  float half = angle * math::DEG_TO_RAD * 0.5f;
  float s = std::sin(half);
  return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  Quaternion q = Normalized();
  Vector3 v{q.x, q.y, q.z};
  float sinHalf = v.Magnitude();
  angle = 2.0f * std::atan2(sinHalf, q.w) * math::RAD_TO_DEG;
  axis = sinHalf > 1e-7f ? v / sinHalf : Vector3::Right();
}

Quaternion Quaternion::FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
  // Shepperd's method: divide by the largest of the four candidate denominators.
  float m00 = right.x, m10 = right.y, m20 = right.z;
  float m01 = up.x, m11 = up.y, m21 = up.z;
  float m02 = forward.x, m12 = forward.y, m22 = forward.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Normalize(q);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f == Vector3::Zero()) return Identity();
  Vector3 right = Vector3::Cross(up, f);
  if (right.SqrMagnitude() < 1e-10f * std::max(1.0f, up.SqrMagnitude())) {
    return FromToRotation(Vector3::Forward(), f);
  }
  right.Normalize();
  return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.Normalized();
  Vector3 b = to.Normalized();
  if (a == Vector3::Zero() || b == Vector3::Zero()) return Identity();
  float d = Vector3::Dot(a, b);
  if (d < -0.999999f) {
    // Half a turn; the axis only has to be perpendicular to a.
    Vector3 axis = Vector3::Cross(a, std::fabs(a.x) < 0.57f ? Vector3::Right() : Vector3::Up());
    axis.Normalize();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  // The quaternion halfway between identity and the full turn: (a × b, 1 + a·b) normalised.
  Vector3 c = Vector3::Cross(a, b);
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(Quaternion q) {
  float sqr = Dot(q, q);
  Quaternion c = Conjugate(q);
  if (sqr == 0.0f) return c;
  return {c.x / sqr, c.y / sqr, c.z / sqr, c.w / sqr};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // Angle of the relative rotation; atan2 stays precise for tiny angles where acos(dot) would
  // round to zero, and ignores the overall scale of the inputs.
  Quaternion r = Conjugate(a) * b;
  float sinHalf = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.0f * std::atan2(sinHalf, std::fabs(r.w)) * math::RAD_TO_DEG;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, math::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  if (d < 0.0f) {
    b = Negated(b);
    d = -d;
  }
  float wa, wb;
  if (d > 0.9995f) {
    // Nearly equal: sin(theta) is too small to divide by, and the arc is a straight line anyway.
    wa = 1.0f - t;
    wb = t;
  } else {
    float theta = std::acos(std::min(d, 1.0f));
    float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Normalize(
      {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  return LerpUnclamped(a, b, math::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0.0f) b = Negated(b);
  return Normalize(
      {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.0f || maxDegreesDelta >= angle) return to;
  return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

Quaternion Quaternion::Normalize(Quaternion q) {
  float norm = q.Magnitude();
  if (norm < 1e-12f) return Identity();
  return {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
}

bool ApproxEqual(Quaternion a, Quaternion b, float eps) {
  auto close = [eps](Quaternion p, Quaternion q) {
    return std::fabs(p.x - q.x) <= eps && std::fabs(p.y - q.y) <= eps &&
           std::fabs(p.z - q.z) <= eps && std::fabs(p.w - q.w) <= eps;
  };
  return close(a, b) || close(a, Negated(b));
}

}  // namespace engine
