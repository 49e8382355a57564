#pragma once
// Frame pacing for a backend that waits for a target frame rate itself (the desktop window
// without vsync): each shown frame moves the deadline of the next one on by one frame length.
// Times are seconds on the backend's clock.

namespace engine {

// How far behind its deadline a frame may fall before pacing starts again from now: after a
// stall (a breakpoint, a window drag) the loop does not race through the missed frames.
inline constexpr double FRAME_PACING_MAX_LAG = 0.25;

// The deadline of the next frame after the one that was due at `deadline`, the clock reading
// `now`. Without a target (`targetFrameRate` 0 or below) the deadline stays where it is; the
// caller waits until the returned time when it lies ahead of `now`.
inline double NextFrameDeadline(double deadline, double now, int targetFrameRate) {
  if (targetFrameRate <= 0) return deadline;
  double next = deadline + 1.0 / targetFrameRate;
  return next < now - FRAME_PACING_MAX_LAG ? now : next;
}

}  // namespace engine
