/*
 * Builds the layer collision masks by starting with all bits set and clearing those of each valid
 * ignored pair.
 */
#include "engine/physics/physics_settings.h"

#include "engine/core/log.h"

namespace engine {

std::vector<uint32_t> PhysicsSettings::CollisionMatrix() const {
  std::vector<uint32_t> rows(32, 0xFFFFFFFFu);
  for (size_t i = 0; i < ignoredLayerPairs.size(); ++i) {
    const auto& p = ignoredLayerPairs[i];
    // The size test must come first, as it guards the indexing; the range keeps row index and
    // shift valid.
    if (p.size() != 2 || p[0] < 0 || p[0] > 31 || p[1] < 0 || p[1] > 31) {
      Log::Error("PhysicsSettings \"" + path() + "\": ignoredLayerPairs[" + std::to_string(i) +
                 "] must be two layer numbers 0..31; the pair is skipped");
      continue;
    }
    // [10, 6] clears bit 6 of row 10, then bit 10 of row 6; [12, 12] clears one bit twice,
    // harmlessly.
    rows[static_cast<size_t>(p[0])] &= ~(1u << p[1]);
    rows[static_cast<size_t>(p[1])] &= ~(1u << p[0]);
  }
  return rows;
}

}  // namespace engine
