/*
 * Keeps the impulses fired in a world and sums their shake on demand. A source copies its settings
 * and the game time into the Impulses system, so editing the source later leaves a shake under way
 * unchanged. Listeners ask for the sum at their own position, and OnTweens clears out what has
 * ended.
 */
#include "engine/camera/impulse.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/camera/camera_driver.h"
#include "engine/camera/virtual_camera.h"
#include "engine/math/math_util.h"

namespace engine {

void ImpulseSource::Describe(TypeBuilder<ImpulseSource>& t) {
  t.Field("duration", &ImpulseSource::duration)
      .Field("amplitude", &ImpulseSource::amplitude)
      .Field("frequency", &ImpulseSource::frequency)
      .Field("radius", &ImpulseSource::radius)
      .Field("defaultVelocity", &ImpulseSource::defaultVelocity)
      .Action("GenerateImpulse", &ImpulseSource::GenerateImpulse);
}

void ImpulseSource::GenerateImpulse() {
  GenerateImpulseAt(transform().position(), defaultVelocity);
}

void ImpulseSource::GenerateImpulseAt(Vector3 position, Vector3 velocity) {
  World& w = World::Get();
  Impulses::Of(w).Add(
      {position, velocity, w.clock().gameTime, duration, amplitude, frequency, radius});
}

Vector3 ImpulseListener::Offset() const {
  World* w = World::Current();
  if (!w) return {};
  auto* impulses = w->GetSystem<Impulses>();
  return impulses ? impulses->SignalAt(transform().position(), w->clock().gameTime) * gain
                  : Vector3{};
}

// The system is created at first use; until then Offset finds none and returns zero.
Impulses& Impulses::Of(World& world) {
  if (auto* i = world.GetSystem<Impulses>()) return *i;
  return *world.AddSystem(std::make_unique<Impulses>());
}

Vector3 Impulses::SignalAt(Vector3 where, double now) const {
  Vector3 sum;
  for (const Impulse& i : live_) {
    float age = static_cast<float>(now - i.start);
    // Ended impulses can remain until the next OnTweens, and their squared fade would grow again.
    // This also skips a duration of 0 before the division below.
    if (age < 0 || age >= i.duration) continue;
    float falloff = 1;
    if (i.radius > 0) falloff = math::Clamp01(1 - Vector3::Distance(where, i.position) / i.radius);
    float fade = 1 - age / i.duration;
    // With duration 0.5, frequency 12 and amplitude 1, age 0.1 gives 0.8² × sin(2.4π), about 0.61
    // of the velocity.
    sum += i.velocity *
           (i.amplitude * fade * fade * falloff * std::sin(2 * math::PI * i.frequency * age));
  }
  return sum;
}

void Impulses::OnTweens(float) {
  World* w = World::Current();
  if (!w) return;
  double now = w->clock().gameTime;
  // The same end as in SignalAt, so dropping an entry never cuts off a shake still felt.
  std::erase_if(live_, [now](const Impulse& i) { return now - i.start >= i.duration; });
}

void RegisterCameraTypes() {
  Camera::StaticType();
  VirtualCamera::StaticType();
  CameraDriver::StaticType();
  ImpulseSource::StaticType();
  ImpulseListener::StaticType();
}

}  // namespace engine
