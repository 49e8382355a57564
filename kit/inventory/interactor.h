#pragma once

#include "engine/core/reflection.h"

namespace Stackyard::Inventory {

// Whether a carrier may receive pickables right now: sources hand over, and unlockers take money,
// only while it is true. A carrier's InventoryManager asks the first component of its object
// whose type lists this interface (TypeBuilder::Implements); without one the carrier always
// accepts.
class IInteractor {
  ENGINE_INTERFACE(IInteractor, "Stackyard.Inventory.IInteractor")
 public:
  virtual ~IInteractor() = default;
  virtual bool IsInteractable() const = 0;
};

// The interactor of a carrier that has none of its own: always willing.
class InteractionAllower final : public IInteractor {
 public:
  bool IsInteractable() const override { return true; }
};

}  // namespace Stackyard::Inventory

namespace Stackyard {
using Inventory::IInteractor;
}  // namespace Stackyard
