#pragma once
// A way out of an excursion level. When the kit's character (an object with an ArcadeIdleMover)
// steps into its trigger, the far portal first moves it to the world origin; either portal then
// has its generator remove the level, which shows the entrance again.

#include "engine/core/behaviour.h"

namespace Stackyard::LevelGeneration {

class LevelGenerator;

class Portal : public engine::Behaviour {
  ENGINE_TYPE_NAMED(Portal, "Stackyard.LevelGeneration.Portal", engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Portal>& t);

  void Initialize(LevelGenerator* blg, bool shouldTeleport);
  LevelGenerator* Generator() const;
  bool ShouldTeleport() const { return _shouldTeleport; }

  engine::Ref<LevelGenerator> _levelGenerator;
  bool _shouldTeleport = false;

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Stackyard::LevelGeneration
