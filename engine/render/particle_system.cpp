/*
 * Emits particles and moves them on the CPU. Play starts the clock and Update passes the frame
 * time to Simulate, which first moves, recolours and removes living particles and then, while
 * playing, works out which bursts and how much steady emission the step covers. Both go through
 * Emit, which draws its randomness from the system's own generator.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Field("duration", &ParticleSystem::duration)
      .Field("looping", &ParticleSystem::looping)
      .Field("playOnEnable", &ParticleSystem::playOnEnable)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("gravity", &ParticleSystem::gravity)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("shape", &ParticleSystem::shape)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("coneAngle", &ParticleSystem::coneAngle)
      .Field("seed", &ParticleSystem::seed)
      .Field("sprite", &ParticleSystem::sprite)
      .Field("homingSpeed", &ParticleSystem::homingSpeed)
      .Field("homingResponse", &ParticleSystem::homingResponse)
      .Field("arrivalRadius", &ParticleSystem::arrivalRadius);
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  // A non-zero seed makes the random sequence repeatable; otherwise one is drawn, and setting the
  // low bit keeps it from being zero.
  rng_.seed(seed ? seed : Random::NextBits() | 1u);
  if (playOnEnable) Play();
}

void ParticleSystem::Update() {
  Simulate(Time::FrameTime());
}

float ParticleSystem::Uniform() {
  return static_cast<float>(rng_() - rng_.min()) / static_cast<float>(rng_.max() - rng_.min());
}

// Restarts the clock and drops any fractional emission, but leaves living particles alone.
void ParticleSystem::Play() {
  playing_ = true;
  time_ = 0;
  emitDebt_ = 0;
  // Bursts at time 0 fire at once, so a burst is visible in the frame it was started.
  for (auto& b : bursts)
    if (b.time <= 0) Emit(b.count);
}

// Ends emission only; Simulate still moves and ages the remaining particles until they expire or
// arrive.
void ParticleSystem::Stop() {
  playing_ = false;
}
void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  const Transform& t = transform();
  Vector3 origin = t.position();
  // At maxParticles the rest of the count is dropped, not saved for later.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Vector3 dir;
    if (shape == EmitShape::Sphere) {
      // Keeps only points inside the unit ball, so directions are spread evenly instead of
      // crowding towards the cube's corners. Points too near the centre have no reliable direction
      // and are drawn again.
      do {
        dir = {Uniform() * 2 - 1, Uniform() * 2 - 1, Uniform() * 2 - 1};
      } while (dir.SqrMagnitude() > 1 || dir.SqrMagnitude() < 1e-6f);
      dir = dir.Normalized();
    } else {
      // The square root spreads particles evenly across the cone's section instead of bunching
      // them at the axis: at 30 degrees, a draw of 0.25 gives 15. The cone opens along the
      // object's local +y.
      float a = coneAngle * 3.14159265f / 180 * std::sqrt(Uniform());
      float phi = Uniform() * 6.2831853f;
      Vector3 local{std::sin(a) * std::cos(phi), std::cos(a), std::sin(a) * std::sin(phi)};
      dir = t.TransformDirection(local);
    }
    Particle p;
    p.position = origin + dir * (shapeRadius * Uniform());
    p.velocity = dir * startSpeed;
    // The lower limit keeps the division of age by lifetime in Simulate finite.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  const Vector3 g{0, -9.81f * gravity, 0};
  // The share of the velocity error corrected this step: response 5 at dt 0.02 gives 0.1. The cap
  // at 1 stops a long step from overshooting the wanted velocity.
  const float turn = std::min(1.0f, std::max(0.0f, homingResponse) * dt);
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    if (homingSpeed > 0) {
      Vector3 to = homingTarget - p.position;
      if (to.SqrMagnitude() > 1e-12f)
        p.velocity += (to.Normalized() * homingSpeed - p.velocity) * turn;
    }
    p.position += p.velocity * dt;
    p.color = Color::Lerp(startColor, endColor, p.age / p.lifetime);
  }
  if (arrivalRadius > 0) {
    const float r2 = arrivalRadius * arrivalRadius;
    size_t before = particles_.size();
    // Runs before the age check, so a particle that arrives and expires in the same step still
    // counts as an arrival.
    std::erase_if(particles_, [&](const Particle& p) {
      return (homingTarget - p.position).SqrMagnitude() <= r2;
    });
    arrivals_ += static_cast<int>(before - particles_.size());
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;

  float before = time_, after = time_ + dt;
  // The lower limit also guarantees that the loop below ends, since each pass takes one cycle off
  // the remaining time.
  float cycle = std::max(duration, 1e-3f);
  // Bursts whose time falls in (before, after] fire, cycle by cycle.
  while (true) {
    // With a cycle of 1, a step from 0.9 to 1.2 covers 0.9 to 1 in this pass and 0 to 0.2 in the
    // next.
    float end = std::min(after, cycle);
    for (auto& b : bursts)
      if (b.time > before && b.time <= end) Emit(b.count);
    // Carries the fraction between steps: 10 per second at dt 0.016 adds 0.16 a step, so the
    // seventh reaches 1.12, emits one and keeps 0.12.
    emitDebt_ += rateOverTime * (end - before);
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= n;
    Emit(n);
    if (after < cycle) {
      time_ = after;
      break;
    }
    if (!looping) {
      time_ = cycle;
      playing_ = false;
      break;
    }
    after -= cycle;
    before = 0;
    // The test above excludes the start of the interval, so bursts at time 0 must be fired here
    // for each new cycle.
    for (auto& b : bursts)
      if (b.time <= 0) Emit(b.count);
  }
}

Bounds ParticleSystem::bounds() const {
  // Starts as a point at the emitter, so the box is meaningful even with no particles.
  Bounds b(transform().position(), Vector3::Zero());
  for (auto& p : particles_) b.Encapsulate(p.position);
  b.Expand(startSize);
  return b;
}

}  // namespace engine
