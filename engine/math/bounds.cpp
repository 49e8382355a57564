#include "engine/math/bounds.h"

#include <cmath>

namespace engine {

Bounds Bounds::Transformed(const Matrix4x4& transform) const {
  // Each new half-extent sums the absolute contributions of the old ones (Arvo's method).
  Bounds result;
  result.center = transform.MultiplyPoint3x4(center);
  for (int row = 0; row < 3; ++row) {
    result.extents[row] = std::fabs(transform(row, 0)) * extents.x +
                          std::fabs(transform(row, 1)) * extents.y +
                          std::fabs(transform(row, 2)) * extents.z;
  }
  return result;
}

}  // namespace engine
