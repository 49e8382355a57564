#pragma once
// Camera impulses: a source fires a shake at a place with a velocity (its direction and size);
// listeners near it feel a decaying wobble along that velocity. The camera driver adds the
// offset of an ImpulseListener on its own object to the pose it shows.
//
// Signal of one impulse at age a (seconds): velocity × amplitude × (1 − a/duration)² ×
// sin(2π × frequency × a), scaled by 1 − distance/radius (radius 0: felt everywhere).

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/world.h"
#include "engine/math/vector3.h"

namespace engine {

class ImpulseSource : public Behaviour {
  ENGINE_TYPE(ImpulseSource, Behaviour)
 public:
  static void Describe(TypeBuilder<ImpulseSource>& t);

  float duration = 0.5f;  // seconds
  float amplitude = 1;
  float frequency = 12;  // wobbles per second
  float radius = 0;      // world units; 0: felt everywhere
  Vector3 defaultVelocity{0, -1, 0};

  void GenerateImpulse();  // at its own position with the default velocity
  void GenerateImpulseAt(Vector3 position, Vector3 velocity);
};

class ImpulseListener : public Behaviour {
  ENGINE_TYPE(ImpulseListener, Behaviour)
 public:
  static void Describe(TypeBuilder<ImpulseListener>& t) { t.Field("gain", &ImpulseListener::gain); }
  float gain = 1;
  Vector3 Offset() const;  // the sum of the impulses felt at its position now
};

// The impulses of one world that are still ringing.
class Impulses : public WorldSystem {
 public:
  struct Impulse {
    Vector3 position, velocity;
    double start = 0;
    float duration = 0, amplitude = 0, frequency = 0, radius = 0;
  };
  static Impulses& Of(World& world);
  void Add(const Impulse& impulse) { live_.push_back(impulse); }
  Vector3 SignalAt(Vector3 where, double now) const;
  size_t count() const { return live_.size(); }
  void OnTweens(float) override;  // drops the impulses that have ended

 private:
  std::vector<Impulse> live_;
};

// Makes the camera library's component types known by name to content files.
void RegisterCameraTypes();

}  // namespace engine
