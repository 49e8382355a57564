#pragma once

namespace Stackyard {

// Whether a carrier may receive pickables right now: sources hand over, and unlockers take money,
// only while it is true. A carrier's InventoryManager asks the first component of its object that
// implements this; without one the carrier always accepts.
class IInteractor {
 public:
  virtual ~IInteractor() = default;
  virtual bool IsInteractable() const = 0;
};

}  // namespace Stackyard
