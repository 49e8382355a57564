#pragma once
// Hands a station's products (any PickableCollectorBase: the pile on its output grid) to a
// carrier standing in this object's trigger, one every _pickTime seconds while it can take them.
// It serves one carrier at a time, the first one in; when that one leaves, the next carrier
// still inside (in the order they came) is served, also when it leaves inside its first
// hand-over (a listener of its inventory deactivates it).

#include <vector>

#include "engine/core/behaviour.h"
#include "kit/pickables/pickable_collector_base.h"

namespace Stackyard::Pickables {

class PickableSourceCollector : public engine::Behaviour {
  ENGINE_TYPE_NAMED(PickableSourceCollector, "Stackyard.Pickables.PickableSourceCollector",
                    engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<PickableSourceCollector>& t);

  Inventory::InventoryManager* served() const { return served_.Get(); }

  engine::Ref<PickableCollectorBase> _pickableCollectorBase;
  float _pickTime = 0.15f;  // 0 to 2

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override;

 private:
  void ServeNext();
  void ClampTime();

  std::vector<engine::Ref<Inventory::InventoryManager>> inside_;  // in the order they came
  engine::Ref<Inventory::InventoryManager> served_;
  engine::TaskHandle task_;
};

}  // namespace Stackyard::Pickables
