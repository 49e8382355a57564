/*
 * Gives gtest readable output for the math types and a tolerance check built on ApproxEqual. A
 * failing EXPECT_APPROX goes through Near, whose message prints both values with the PrintTo
 * overloads.
 */
#pragma once

// Printing and approximate comparison of math values for the tests.

#include <gtest/gtest.h>

#include <ostream>

#include "engine/math/math.h"

namespace engine {

// gtest finds PrintTo by argument-dependent lookup, so these overloads must stay in the namespace
// of the types they print.
inline void PrintTo(Vector2 v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(Vector3 v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(Vector4 v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(Quaternion q, std::ostream* os) {
  *os << "q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(Color c, std::ostream* os) {
  *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
inline void PrintTo(const Matrix4x4& m, std::ostream* os) {
  // Prints row by row through m(row, col), whatever the storage order, with semicolons between
  // rows.
  for (int row = 0; row < 4; ++row) {
    *os << (row ? "; " : "[");
    for (int col = 0; col < 4; ++col) *os << (col ? " " : "") << m(row, col);
  }
  *os << "]";
}

}  // namespace engine

namespace engine::test {

// gtest predicate that prints both values on failure.
template <typename T>
::testing::AssertionResult Near(const char* aExpr, const char* bExpr, const T& a, const T& b,
                                float eps = 1e-5f) {
  if (ApproxEqual(a, b, eps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << aExpr << " = " << ::testing::PrintToString(a) << " is not within " << eps << " of "
         << bExpr << " = " << ::testing::PrintToString(b);
}

}  // namespace engine::test

// Both arguments must have the same type, and a braced value needs its own parentheses, because
// the preprocessor splits arguments at commas inside braces.
#define EXPECT_APPROX(a, b) EXPECT_PRED_FORMAT2(::engine::test::Near, a, b)
// EXPECT_PRED_FORMAT2 passes just two expression texts and two values, so the lambda adds the
// tolerance.
#define EXPECT_APPROX_EPS(a, b, eps)                                                        \
  EXPECT_PRED_FORMAT2([&](const char* x, const char* y, const auto& p,                      \
                          const auto& q) { return ::engine::test::Near(x, y, p, q, eps); }, \
                      a, b)
