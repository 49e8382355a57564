#pragma once
// Frame timing of the backends. The desktop window without vsync waits for its target frame rate
// itself: each shown frame moves the deadline of the next one on by one frame length (seconds on
// the backend's clock). The web page is called by the browser once per displayed frame and
// measures the time between two calls.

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

// Seconds between two of the browser's animation-frame times (milliseconds). The first frame,
// with no earlier time (`lastMs` below 0), counts as a 60th of a second.
inline float AnimationFrameElapsed(double lastMs, double nowMs) {
  return lastMs < 0 ? 1.0f / 60.0f : static_cast<float>((nowMs - lastMs) / 1000.0);
}

}  // namespace engine
