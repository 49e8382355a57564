#pragma once
// KavelGlobal: a shared data asset that is its own program-wide instance (global settings).
// It carries no settings yet.
//
// The first KavelGlobal to be enabled (loaded or created) takes the slot. Instance() returns the
// slot while its asset lives; otherwise it searches the world's loaded assets like
// Singleton<T>::Instance() searches the scenes, with the same log lines (the per-find lines name
// the asset). Assets live as long as their world, so nothing is needed to keep the found one
// across scene loads.

#include "engine/core/asset.h"

namespace Kavel::Base {

class KavelGlobal : public engine::Asset {
  ENGINE_TYPE(KavelGlobal, engine::Asset)
 public:
  static KavelGlobal* Instance();

 protected:
  // Takes the slot when it is empty. Subclasses call the base first.
  void OnEnable() override;

 private:
  static engine::Ref<KavelGlobal>& Slot();
};

}  // namespace Kavel::Base
