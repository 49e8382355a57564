#pragma once
// The on-screen coin display.
//
// CurrencyCounterOverlay shows the saved coin count and redraws it whenever a coin is banked
// (CoinCollected) or paid (CoinUsed); the saved count has already changed when those arrive.
//
// CurrencyCounter also plays a reward: RewardCoins starts a coin burst at a point of the canvas
// plane whose particles home in on the counter; each arriving particle adds its burst's `value`
// to the display, and when the last burst has ended the display settles on the expected total,
// however many particles actually arrived. Nothing in the game starts a reward yet.

#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/render/particle_system.h"
#include "engine/ui/label.h"
#include "foundation/base/ui/base_panel.h"
#include "game/events.h"

// A coin burst: the template sits next to a particle system whose authored settings (duration,
// speed, homing, arrival radius, look) carry its particles to the counter.
class CurrencyExplosion : public engine::Behaviour {
  ENGINE_TYPE(CurrencyExplosion, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<CurrencyExplosion>& t);

  int value = 1;  // coins added per arriving particle

  int Value() const { return value; }
  bool Done() const;  // not playing and no live particles
  engine::ParticleSystem* particles() const { return particleSystem_.Get(); }

  // Prepares the burst for `count` particles: a rate that emits count + 2 over one duration,
  // and at most `count` alive.
  void Init(int count);
  // Sends the particles to `object`, at the world point `point`.
  void Aim(const engine::SceneObject& object, engine::Vector3 point);
  // How many of its particles reached `object` since the last call; 0 for any other object.
  int GetCollisionEvents(const engine::SceneObject& object);

 private:
  engine::Ref<engine::ParticleSystem> particleSystem_;
  engine::Ref<engine::SceneObject> target_;
};

class CurrencyCounter : public engine::Behaviour {
  ENGINE_TYPE(CurrencyCounter, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<CurrencyCounter>& t);

  engine::Ref<engine::Label> text;
  engine::Ref<CurrencyExplosion> currencyExplosionFab;

  engine::Event<> OnCountStart;  // a reward started from idle
  engine::Event<> OnCountDone;   // the last live burst ended

  bool IsCounting() const { return isCounting_; }
  int cachedCoins() const { return cachedCoins_; }
  int cachedTotalAfterReward() const { return cachedTotalAfterReward_; }
  const std::vector<engine::Ref<CurrencyExplosion>>& explosions() const { return explosions_; }

  void SetValue(int value);
  // While counting: the total shown once the last burst ends (replaces the reward's).
  void SetPendingTotal(int total) { cachedTotalAfterReward_ = total; }
  // A burst of `coinCount` particles from `position` (a world point on the canvas plane); the
  // display then settles on `endTotalAmount` (the latest call's total wins), or on the shown
  // count plus coinCount times the template's value.
  void RewardCoins(engine::Vector3 position, int coinCount);
  void RewardCoins(engine::Vector3 position, int coinCount, int endTotalAmount);
  // A burst's particles reached the counter.
  void OnParticleCollision(engine::SceneObject& other);

  // Where the counter is, as a world point on its canvas's plane.
  engine::Vector3 CanvasPlanePoint() const;

 protected:
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  std::vector<engine::Ref<CurrencyExplosion>> explosions_;
  int cachedCoins_ = 0;
  int cachedTotalAfterReward_ = 0;
  bool isCounting_ = false;
};

class CurrencyCounterOverlay : public Kavel::Base::BasePanel {
  ENGINE_TYPE(CurrencyCounterOverlay, Kavel::Base::BasePanel)
 public:
  static void Describe(engine::TypeBuilder<CurrencyCounterOverlay>& t);

  engine::Ref<CurrencyCounter> counter;

  // Switches it on, shows the saved coin count and listens to CoinCollected and CoinUsed (once
  // more per showing; it never stops while the overlay lives).
  void Show() override;
  void CoinCollectedHandler(Kavel::Events::CoinCollected& data);
  void CoinUsedHandler(Kavel::Events::CoinUsed& data);
  void SetCount(int value);

  // A reward burst from a world point as `cam` (none: the main camera) sees it, started where
  // that point appears on the canvas plane.
  void RewardCoins(engine::Vector3 worldPosition, int coinCount, int endTotalAmount,
                   engine::Camera* cam);
  void RewardCoins(engine::Vector3 worldPosition, int coinCount, engine::Camera* cam);
  // The point on the canvas plane where `worldPosition` appears through `cam`.
  engine::Vector3 ToCanvasPlane(engine::Vector3 worldPosition, engine::Camera* cam) const;

 protected:
  void OnDestroy() override;  // a destroyed overlay leaves no listener behind on the channel

 private:
  void ShowSavedCoins();
};
