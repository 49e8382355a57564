/*
 * Checks the authored layer pairs and turns them into 32 rows of collision bits. One shared test
 * serves both paths: enabling settings that have a path throws at the first bad pair, while
 * building the rows tests again, since the public list can change after that.
 */
#include "engine/physics/physics_settings.h"

#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {
// The size is tested first, so a shorter list is never indexed; the 0 to 31 bounds keep the row
// index and the shift in CollisionMatrix valid.
bool IsLayerPair(const std::vector<int>& p) {
  return p.size() == 2 && p[0] >= 0 && p[0] <= 31 && p[1] >= 0 && p[1] <= 31;
}

std::string PairText(const std::vector<int>& p) {
  std::string out = "[";
  for (size_t i = 0; i < p.size(); ++i) out += (i ? ", " : "") + std::to_string(p[i]);
  return out + "]";
}
}  // namespace

void PhysicsSettings::Describe(TypeBuilder<PhysicsSettings>& t) {
  t.Field("gravity", &PhysicsSettings::gravity)
      .Field("ignoredLayerPairs", &PhysicsSettings::ignoredLayerPairs)
      .Field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers);
}

void PhysicsSettings::OnEnable() {
  if (path().empty()) return;  // made in code: its pairs are set after creation
  for (size_t i = 0; i < ignoredLayerPairs.size(); ++i)
    if (!IsLayerPair(ignoredLayerPairs[i]))
      throw ContentError(path() + ": ignoredLayerPairs[" + std::to_string(i) +
                         "]: " + PairText(ignoredLayerPairs[i]) +
                         " is not a pair of layer numbers; a pair is two layers, each 0 to 31");
}

std::vector<uint32_t> PhysicsSettings::CollisionMatrix() const {
  std::vector<uint32_t> rows(32, 0xFFFFFFFFu);
  for (size_t i = 0; i < ignoredLayerPairs.size(); ++i) {
    const auto& p = ignoredLayerPairs[i];
    if (!IsLayerPair(p)) {
      Log::Error("PhysicsSettings \"" + path() + "\": ignoredLayerPairs[" + std::to_string(i) +
                 "] must be two layer numbers 0..31; the pair is skipped");
      continue;
    }
    // Pair [10, 6] clears bit 6 of row 10, then bit 10 of row 6; [12, 12] clears the same bit
    // twice, harmlessly.
    rows[static_cast<size_t>(p[0])] &= ~(1u << p[1]);
    rows[static_cast<size_t>(p[1])] &= ~(1u << p[0]);
  }
  return rows;
}

}  // namespace engine
