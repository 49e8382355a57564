// Homing particles: they turn towards a target and are counted once when they arrive.
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "tests/testing/test_world.h"

namespace {

// The object stays inactive while the fields are set, so the burst starts with the seed, speed and
// count given here. Activating it emits the particles at once, before any Simulate call.
engine::ParticleSystem* MakeBurst(engine::testing::TestWorld& w, int count) {
  auto* o = w.Object("Burst");
  o->SetActive(false);
  auto* ps = o->AddComponent<engine::ParticleSystem>();
  ps->gravity = 0;
  ps->startSpeed = 2;
  ps->startLifetime = 10;
  ps->seed = 7;
  ps->bursts = {{0, count}};
  ps->homingTarget = {5, 3, 0};
  o->SetActive(true);
  return ps;
}

TEST(ParticleHomingTest, HomingParticlesArriveAndAreCountedOnce) {
  engine::testing::TestWorld w;
  auto* ps = MakeBurst(w, 12);
  ps->homingSpeed = 8;
  ps->homingResponse = 6;
  ps->arrivalRadius = 0.3f;
  EXPECT_EQ(ps->particleCount(), 12);
  int arrived = 0;
  // 180 steps make 3 seconds, well under the 10-second lifetime, so particles can disappear only
  // by arriving. TakeArrivals hands over the count and resets it, hence the sum.
  for (int i = 0; i < 180; ++i) {
    ps->Simulate(1.0f / 60);
    arrived += ps->TakeArrivals();
  }
  EXPECT_EQ(arrived, 12);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_EQ(ps->TakeArrivals(), 0);
}

// homingSpeed keeps its default here; a target and an arrival radius alone must not attract or
// remove particles.
TEST(ParticleHomingTest, WithoutHomingParticlesFlyOnAndNoneArrive) {
  engine::testing::TestWorld w;
  auto* ps = MakeBurst(w, 12);
  ps->arrivalRadius = 0.3f;
  for (int i = 0; i < 180; ++i) ps->Simulate(1.0f / 60);
  EXPECT_EQ(ps->TakeArrivals(), 0);
  EXPECT_EQ(ps->particleCount(), 12);
}

}  // namespace
