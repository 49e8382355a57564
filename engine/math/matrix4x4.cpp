/*
 * Builds transform, projection and view matrices, and inverts, applies and decomposes them.
 * Rotation passes through Quaternion both ways: TRS and LookAt expand one into axes, GetRotation
 * hands axes back to LookRotation. Determinant and Inverse share one set of 2×2 minors, while the
 * scale and rotation getters share a 3×3 determinant whose sign reveals mirroring. Those two
 * getters have to treat a mirror the same way, or their results no longer recombine into the
 * matrix.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>

namespace engine {
namespace {

// The twelve 2×2 minors that the determinant and every cofactor are built from: six from the
// top two rows, six from the bottom two (Laplace expansion along rows 0–1).
struct Minors {
  // Numbered by column pair in the order 01, 02, 03, 12, 13, 23; the c set uses the same order.
  float s0, s1, s2, s3, s4, s5;  // rows 0 and 1
  float c0, c1, c2, c3, c4, c5;  // rows 2 and 3

  explicit Minors(const Matrix4x4& a) {
    s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
  }

  // Each product pairs complementary columns, so the indices add up to 5: s0 takes columns 0 and
  // 1, c5 columns 2 and 3.
  float Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

float Determinant3x3(const Matrix4x4& a) {
  return a(0, 0) * (a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2)) -
         a(0, 1) * (a(1, 0) * a(2, 2) - a(2, 0) * a(1, 2)) +
         a(0, 2) * (a(1, 0) * a(2, 1) - a(2, 0) * a(1, 1));
}

}  // namespace

Matrix4x4 Matrix4x4::TRS(Vector3 translation, Quaternion rotation, Vector3 scale) {
  // Multiplying whole columns amounts to Rotate * Scale, so the scale acts along the object's own
  // axes before the turn.
  Matrix4x4 r = Rotate(rotation);
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= scale.x;
    r(row, 1) *= scale.y;
    r(row, 2) *= scale.z;
  }
  r.SetColumn(3, Vector4::FromXYZ(translation, 1.0f));
  return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 translation) {
  Matrix4x4 r = Identity();
  r.SetColumn(3, Vector4::FromXYZ(translation, 1.0f));
  return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 r = Identity();
  // A quarter turn about +y has yy = wy = 0.5, so column 2 becomes (1, 0, 0): Forward lands on
  // Right.
  r(0, 0) = 1.0f - 2.0f * (yy + zz);
  r(0, 1) = 2.0f * (xy - wz);
  r(0, 2) = 2.0f * (xz + wy);
  r(1, 0) = 2.0f * (xy + wz);
  r(1, 1) = 1.0f - 2.0f * (xx + zz);
  r(1, 2) = 2.0f * (yz - wx);
  r(2, 0) = 2.0f * (xz - wy);
  r(2, 1) = 2.0f * (yz + wx);
  r(2, 2) = 1.0f - 2.0f * (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
  Matrix4x4 r = Identity();
  r(0, 0) = scale.x;
  r(1, 1) = scale.y;
  r(2, 2) = scale.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float zNear, float zFar) {
  float f = 1.0f / std::tan(fovY * math::DEG_TO_RAD * 0.5f);
  // Starts from zeros, not Identity: r(3, 3) has to stay 0 so that w comes out as -z.
  Matrix4x4 r;
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  // With near 1 and far 3 the two entries are -2 and -3: z = -1 gives -1 / 1 = -1, z = -3 gives 3
  // / 3 = 1.
  r(2, 2) = (zFar + zNear) / (zNear - zFar);
  r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
  r(3, 2) = -1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
  Matrix4x4 r = Identity();
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(2, 2) = -2.0f / (zFar - zNear);
  // The offsets centre the box: left 0 and right 10 give scale 0.2 and offset -1, so 0 maps to -1
  // and 10 to 1.
  r(0, 3) = -(right + left) / (right - left);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
  Quaternion facing = Quaternion::LookRotation(target - eye, up);
  Vector3 right = facing * Vector3::Right();
  Vector3 camUp = facing * Vector3::Up();
  Vector3 forward = facing * Vector3::Forward();
  // Rows are the camera axes (the inverse of a rotation is its transpose), forward negated.
  Matrix4x4 r = Identity();
  // The fourth entries move eye to the origin. For eye (0, 0, 5) facing the origin, row 2 is (0,
  // 0, 1, -5), which puts the target at z = -5.
  r.SetRow(0, {right.x, right.y, right.z, -Vector3::Dot(right, eye)});
  r.SetRow(1, {camUp.x, camUp.y, camUp.z, -Vector3::Dot(camUp, eye)});
  r.SetRow(2, {-forward.x, -forward.y, -forward.z, Vector3::Dot(forward, eye)});
  return r;
}

float Matrix4x4::Determinant() const {
  return Minors(*this).Determinant();
}

Matrix4x4 Matrix4x4::Inverse() const {
  const Matrix4x4& a = *this;
  Minors n(a);
  float det = n.Determinant();
  Matrix4x4 r;
  if (det == 0.0f) return r;
  float k = 1.0f / det;
  // Cofactors over the determinant, already transposed: columns 0 and 1 of the result use the
  // minors of rows 2 and 3, columns 2 and 3 those of rows 0 and 1.
  r(0, 0) = (a(1, 1) * n.c5 - a(1, 2) * n.c4 + a(1, 3) * n.c3) * k;
  r(0, 1) = (-a(0, 1) * n.c5 + a(0, 2) * n.c4 - a(0, 3) * n.c3) * k;
  r(0, 2) = (a(3, 1) * n.s5 - a(3, 2) * n.s4 + a(3, 3) * n.s3) * k;
  r(0, 3) = (-a(2, 1) * n.s5 + a(2, 2) * n.s4 - a(2, 3) * n.s3) * k;
  r(1, 0) = (-a(1, 0) * n.c5 + a(1, 2) * n.c2 - a(1, 3) * n.c1) * k;
  r(1, 1) = (a(0, 0) * n.c5 - a(0, 2) * n.c2 + a(0, 3) * n.c1) * k;
  r(1, 2) = (-a(3, 0) * n.s5 + a(3, 2) * n.s2 - a(3, 3) * n.s1) * k;
  r(1, 3) = (a(2, 0) * n.s5 - a(2, 2) * n.s2 + a(2, 3) * n.s1) * k;
  r(2, 0) = (a(1, 0) * n.c4 - a(1, 1) * n.c2 + a(1, 3) * n.c0) * k;
  r(2, 1) = (-a(0, 0) * n.c4 + a(0, 1) * n.c2 - a(0, 3) * n.c0) * k;
  r(2, 2) = (a(3, 0) * n.s4 - a(3, 1) * n.s2 + a(3, 3) * n.s0) * k;
  r(2, 3) = (-a(2, 0) * n.s4 + a(2, 1) * n.s2 - a(2, 3) * n.s0) * k;
  r(3, 0) = (-a(1, 0) * n.c3 + a(1, 1) * n.c1 - a(1, 2) * n.c0) * k;
  r(3, 1) = (a(0, 0) * n.c3 - a(0, 1) * n.c1 + a(0, 2) * n.c0) * k;
  r(3, 2) = (-a(3, 0) * n.s3 + a(3, 1) * n.s1 - a(3, 2) * n.s0) * k;
  r(3, 3) = (a(2, 0) * n.s3 - a(2, 1) * n.s1 + a(2, 2) * n.s0) * k;
  return r;
}

Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
  }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 h = *this * Vector4::FromXYZ(p, 1.0f);
  // With a Perspective matrix this happens for points at view z = 0, which have no finite
  // projection.
  if (h.w == 0.0f) return h.XYZ();
  return h.XYZ() / h.w;
}

// Agrees with MultiplyPoint when the bottom row is (0, 0, 0, 1); a Perspective matrix needs the
// divide.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return MultiplyVector(p) + GetPosition();
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
          a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Vector3 Matrix4x4::GetLossyScale() const {
  Vector3 scale{GetColumn(0).XYZ().Magnitude(), GetColumn(1).XYZ().Magnitude(),
                GetColumn(2).XYZ().Magnitude()};
  // Lengths lose the sign, and the determinant can't tell which axis was flipped, so x takes it: a
  // scale of (1, -1, 1) reads back as (-1, 1, 1), with GetRotation supplying a half turn about z.
  if (Determinant3x3(*this) < 0.0f) scale.x = -scale.x;
  return scale;
}

Quaternion Matrix4x4::GetRotation() const {
  Vector3 right = GetColumn(0).XYZ();
  if (Determinant3x3(*this) < 0.0f) right = -right;  // the mirror went into the scale
  Vector3 up = GetColumn(1).XYZ();
  Vector3 forward = GetColumn(2).XYZ();
  // A zero-scaled axis carries no direction; rebuild it from the other two.
  if (forward.SqrMagnitude() < 1e-12f) forward = Vector3::Cross(right, up);
  // Reads forward, so it has to follow that rebuild. If both were zero, forward stays zero and
  // LookRotation returns the identity.
  if (up.SqrMagnitude() < 1e-12f) up = Vector3::Cross(forward, right);
  return Quaternion::LookRotation(forward, up);
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      r(row, col) = a(row, 0) * b(0, col) + a(row, 1) * b(1, col) + a(row, 2) * b(2, col) +
                    a(row, 3) * b(3, col);
    }
  }
  return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
          a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
          a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i) {
    if (a.m[i] != b.m[i]) return false;
  }
  return true;
}

// The tolerance is absolute and inclusive, so large translations have to agree as closely as
// rotation entries.
bool ApproxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps) {
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(a.m[i] - b.m[i]) > eps) return false;
  }
  return true;
}

}  // namespace engine
