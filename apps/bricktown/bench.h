#pragma once
// --bench: runs the Stress scene (the main scene, with its cameras, UI and game code, and the
// stress level as its only level) from its first frame, and prints the load, the awake frames
// (any dynamic body awake as the frame began) and the settled frames separately (median and
// 99th percentile, split into physics, scripts, tweens and the rest, by the world's per-frame
// timings), and the median awake physics step next to bare Bullet stepping a copy of the same
// bodies in the same run. --bench-scale: the same scene with its loose bricks replaced by 500,
// 2,000, 8,000 and 16,000 laid in a grid, and per brick: the load, the awake step and the settled
// frame. Returns the process's exit status.

#include <iosfwd>

#include "apps/bricktown/options.h"

namespace bricktown {

int RunBench(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace bricktown
