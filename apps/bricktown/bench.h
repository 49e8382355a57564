#pragma once
// --bench: steps the stress level for a fixed number of frames and prints the median and
// 99th-percentile frame time and its split (physics, scripts, tweens, render), measured by the
// world's per-step timings. Returns the process's exit status.

#include <iosfwd>

#include "apps/bricktown/options.h"

namespace bricktown {

int RunBench(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace bricktown
