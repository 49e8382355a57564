#pragma once

#include "engine/core/reflection.h"

namespace Stackyard::Pickables {

// A station that can be made to work faster; scenes wire Upgrade to an event (an unlock).
class IUpgradable {
  ENGINE_INTERFACE(IUpgradable, "Stackyard.Pickables.IUpgradable")
 public:
  virtual ~IUpgradable() = default;
  virtual void Upgrade() = 0;
};

}  // namespace Stackyard::Pickables
