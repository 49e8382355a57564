/*
 * Reads and writes the current world's Clock through static calls, each fetching it anew with
 * World::Get, which aborts when no world exists. While inPhysicsStep is set, game time and frame
 * time come from the physics clock instead.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine {
namespace {
Clock& C() {
  return World::Get().clock();
}
}  // namespace

float Time::GameTime() {
  const Clock& c = C();
  return static_cast<float>(c.inPhysicsStep ? c.physicsTime : c.gameTime);
}
double Time::GameTimePrecise() {
  const Clock& c = C();
  return c.inPhysicsStep ? c.physicsTime : c.gameTime;
}
float Time::FrameTime() {
  const Clock& c = C();
  return c.inPhysicsStep ? c.physicsStep : c.frameTime;
}
float Time::UnscaledFrameTime() {
  return C().unscaledFrameTime;
}
float Time::PhysicsStep() {
  return C().physicsStep;
}
float Time::TimeScale() {
  return C().timeScale;
}
// Negative scales become 0, which stops game time and physics while real time runs on.
void Time::SetTimeScale(float scale) {
  C().timeScale = scale < 0 ? 0 : scale;
}
uint64_t Time::FrameCount() {
  return C().frameCount;
}
float Time::RealTimeSinceStart() {
  return static_cast<float>(C().realTime);
}
int Time::TargetFrameRate() {
  return C().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
  C().targetFrameRate = fps;
}

}  // namespace engine
