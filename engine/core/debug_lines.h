#pragma once
// Debug lines: a recorder of coloured line segments in world space, for development aids
// (query volumes, paths). Each line lasts `duration` seconds of game time, or for the frame it
// was added in when the duration is 0. A renderer draws Visible() each frame, depth-tested or
// on top as each line asks; without one the lines are only recorded (tests read them).

#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

struct DebugLine {
  Vector3 from, to;
  Color color;
  float duration = 0;     // seconds of game time; 0: this frame only
  bool depthTest = true;  // hidden behind nearer surfaces when true
  double addedAt = 0;     // game time when added
  uint64_t frame = 0;     // frame when added
};

class DebugLines final : public WorldSystem {
 public:
  static DebugLines& Of(World& world);
  static DebugLines& Current() { return Of(World::Get()); }

  void Add(Vector3 from, Vector3 to, Color color, float duration = 0, bool depthTest = true);
  // The lines still showing now, oldest first (expired ones are dropped).
  const std::vector<DebugLine>& Visible();
  // Every line added since the last Clear(), expired or not: for tests and captures.
  const std::vector<DebugLine>& History() const { return history_; }
  void Clear();

 private:
  explicit DebugLines(World& world) : world_(world) {}
  void Expire();
  World& world_;
  std::vector<DebugLine> lines_;
  std::vector<DebugLine> history_;
};

}  // namespace engine
