#pragma once
// The clocks of the current world. Stamps are 32-bit floats; the clocks themselves run in
// double so that long runs do not drift.

#include <cstdint>

namespace engine {

// Wall-clock seconds the last frame spent in each of its steps, measured with a steady clock.
// For benchmarks and profiling only: the game never reads them.
struct FrameTimings {
  double input = 0;    // step 1: queued platform events and finger events
  double physics = 0;  // step 4: the physics systems' steps (the physics world, triggers)
  double scripts =
      0;              // steps 3 to 8 but the above: Start, PhysicsUpdate, Update, tasks, LateUpdate
  double tweens = 0;  // step 7
  double render = 0;  // step 9
  double cleanup = 0;  // step 10: deferred destruction and scene loads
  double total = 0;    // the whole frame
};

struct Clock {
  double gameTime = 0;     // scaled seconds since the world started, advanced once per frame
  double physicsTime = 0;  // scaled seconds of physics steps taken
  double realTime = 0;     // unscaled seconds since the world started
  float frameTime = 0;     // scaled length of this frame
  float unscaledFrameTime = 0;
  float timeScale = 1;
  float physicsStep = 0.02f;
  float maxFrameTime = 1.0f / 3.0f;
  int targetFrameRate = -1;  // -1: the platform's default (vsync on the desktop)
  uint64_t frameCount = 0;
  bool inPhysicsStep = false;
  FrameTimings lastFrameTimings;
};

class Time {
 public:
  static float GameTime();   // inside PhysicsUpdate: the physics clock
  static float FrameTime();  // inside PhysicsUpdate: the physics step
  static float UnscaledFrameTime();
  static float PhysicsStep();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static uint64_t FrameCount();
  static float RealTimeSinceStart();
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  static double GameTimePrecise();
};

}  // namespace engine
