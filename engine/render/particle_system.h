#pragma once
// Particle systems: bursts and a steady rate of small camera-facing quads that fly from the
// object with a start speed, fall with gravity and fade out over their lifetime.
//
// Time runs in game time, advanced in Update. One cycle lasts `duration` seconds; a looping
// system starts the next cycle at once. Bursts fire when the cycle's clock passes their time.
// Playing ends when a non-looping cycle is over or Stop() is called; the system stays alive
// until its last particle has died.
//
// Homing (for coin bursts that count up a counter): with `homingSpeed` above 0 every particle
// turns towards `homingTarget` (world), taking on a velocity of `homingSpeed` towards it at the
// rate `homingResponse` per second. A particle that comes within `arrivalRadius` of the target
// arrives: it is removed and counted, and TakeArrivals() hands over the count. Collisions with
// colliders are not simulated.

#include <random>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 10;
  static void Describe(StructBuilder<ParticleBurst>& s) {
    s.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
  }
};

enum class EmitShape { Sphere, Cone };

template <>
struct EnumNames<EmitShape> {
  static constexpr std::pair<const char*, EmitShape> entries[] = {{"Sphere", EmitShape::Sphere},
                                                                  {"Cone", EmitShape::Cone}};
};

struct Particle {
  Vector3 position;  // world space
  Vector3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;
  Color color;
};

class ParticleSystem : public Renderer {
  ENGINE_TYPE(ParticleSystem, Renderer)
 public:
  static void Describe(TypeBuilder<ParticleSystem>& t);

  float duration = 1;  // seconds per cycle
  bool looping = false;
  bool playOnEnable = true;
  float startLifetime = 1;  // seconds
  float startSpeed = 5;     // world units per second
  float startSize = 0.15f;  // world units
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};  // the colour a particle fades to by the end of its life
  float gravity = 1;           // multiples of 9.81 units/s² pulling down
  float rateOverTime = 0;      // particles per second while playing
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;  // live particles at most; emission beyond it is dropped
  EmitShape shape = EmitShape::Sphere;
  float shapeRadius = 0.1f;  // particles start this far from the centre at most
  float coneAngle = 25;      // degrees around the object's up (Cone)
  uint32_t seed = 0;         // 0: taken from the shared random generator
  Ref<Sprite> sprite;        // none: a soft disc
  float homingSpeed = 0;     // world units per second towards homingTarget; 0: no homing
  float homingResponse = 4;  // how fast a particle's velocity turns to the homing one, per second
  float arrivalRadius = 0;   // particles this close to homingTarget arrive; 0: none do
  Vector3 homingTarget;      // world; set at run time

  // The particles that arrived since the last call.
  int TakeArrivals() { return std::exchange(arrivals_, 0); }

  void Play();   // restarts the cycle; keeps live particles
  void Stop();   // stops emitting; live particles live on
  void Clear();  // removes every live particle
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }  // seconds into the current cycle

  // Advances the simulation; Update calls it with the frame time.
  void Simulate(float dt);
  Bounds bounds() const override;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  float Uniform();
  std::vector<Particle> particles_;
  bool playing_ = false;
  float time_ = 0;
  float emitDebt_ = 0;
  int arrivals_ = 0;
  std::minstd_rand rng_;
};

}  // namespace engine
