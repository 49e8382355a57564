#pragma once

// 4×4 float matrix, column-major (m[col * 4 + row]) as OpenGL reads it, acting on column
// vectors: M * v, and (A * B) * v = A * (B * v).

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

struct Matrix4x4 {
  float m[16] = {};  // all zeros until written

  static constexpr Matrix4x4 Identity() {
    return {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
             0.0f, 1.0f}};
  }
  // Scales, then rotates, then translates: TRS(t, r, s) = Translate(t) * Rotate(r) * Scale(s).
  static Matrix4x4 TRS(Vector3 translation, Quaternion rotation, Vector3 scale);
  static Matrix4x4 Translate(Vector3 translation);
  // r is expected to be unit length.
  static Matrix4x4 Rotate(Quaternion rotation);
  static Matrix4x4 Scale(Vector3 scale);

  // Projection of a view space that looks down -z (x right, y up) into OpenGL clip space
  // (depth -1 at near, +1 at far). fovY is the full vertical angle in degrees.
  static Matrix4x4 Perspective(float fovY, float aspect, float zNear, float zFar);
  // Orthographic projection of the box [left, right] × [bottom, top] × [-zNear, -zFar] of
  // that same view space into OpenGL clip space.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // View matrix of a camera at eye facing target, in this world's convention (+z forward,
  // +x right): world space to the view space Perspective expects, with target straight ahead
  // on view -z and world right shown on screen right. Equals
  // Scale(1, 1, -1) * TRS(eye, LookRotation(target - eye, up), One).Inverse(). Because world
  // forward becomes view backward, the matrix has determinant -1. eye == target looks along
  // +z; up parallel to the view direction falls back as LookRotation does.
  static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up = Vector3::Up());

  // Element at row, col.
  constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
  constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
  constexpr Vector4 GetColumn(int col) const {
    return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]};
  }
  constexpr void SetColumn(int col, Vector4 v) {
    m[col * 4] = v.x;
    m[col * 4 + 1] = v.y;
    m[col * 4 + 2] = v.z;
    m[col * 4 + 3] = v.w;
  }
  constexpr Vector4 GetRow(int row) const { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }
  constexpr void SetRow(int row, Vector4 v) {
    m[row] = v.x;
    m[4 + row] = v.y;
    m[8 + row] = v.z;
    m[12 + row] = v.w;
  }

  float Determinant() const;
  // General inverse by cofactors. A singular matrix (determinant exactly 0) yields all zeros;
  // check Determinant() first where that can happen.
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;

  // Full transform with perspective divide by the resulting w (skipped when w is 0).
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine transform: ignores the bottom row, so it is cheaper and exact for TRS matrices.
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // Direction transform: the upper 3×3 only, no translation.
  Vector3 MultiplyVector(Vector3 v) const;

  // Decomposition of a TRS matrix. Position is the last column; scale the lengths of the
  // first three columns (x negated when the matrix mirrors); rotation what is left once the
  // scale is divided out. Shear, as in a rotated parent with non-uniform scale, is lost.
  constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
  Quaternion GetRotation() const;
  Vector3 GetLossyScale() const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, Vector4 v);
// Exact comparison of all sixteen elements.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) {
  return !(a == b);
}
// Every element within eps.
bool ApproxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-5f);

}  // namespace engine
