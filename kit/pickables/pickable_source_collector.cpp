/*
 * Keeps the waiting carriers in inside_ and runs one HandOver task at a time, for the carrier in
 * served_. Entering joins the queue and starts the serving if nobody is served; leaving takes the
 * carrier out and, if it was the served one, stops its task and turns to the front of the queue.
 */
#include "kit/pickables/pickable_source_collector.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "kit/pickables/pickable_source_spawner.h"

namespace Stackyard::Pickables {

using Inventory::InventoryManager;

void PickableSourceCollector::Describe(engine::TypeBuilder<PickableSourceCollector>& t) {
  t.Field("_pickableCollectorBase", &PickableSourceCollector::_pickableCollectorBase)
      .Field("_pickTime", &PickableSourceCollector::_pickTime)
      .OnLoaded(&PickableSourceCollector::ClampTime);
}

void PickableSourceCollector::ClampTime() {
  _pickTime = std::clamp(_pickTime, 0.0f, 2.0f);
}

void PickableSourceCollector::OnTriggerEnter(engine::Collider& other) {
  auto* manager = other.sceneObject().GetComponent<InventoryManager>();
  if (!manager) return;
  for (auto& m : inside_)
    if (m == manager) return;
  inside_.push_back(manager);
  if (!served_) ServeNext();
}

void PickableSourceCollector::OnTriggerExit(engine::Collider& other) {
  auto* manager = other.sceneObject().GetComponent<InventoryManager>();
  if (!manager) return;
  // Must come before ServeNext, or the leaving carrier could still be at the front and be picked
  // again. Dead references are dropped too.
  std::erase_if(inside_,
                [&](const engine::Ref<InventoryManager>& m) { return m == manager || !m; });
  if (served_ == manager) {
    StopTask(task_);
    task_ = {};
    served_ = nullptr;
    ServeNext();
  }
}

void PickableSourceCollector::ServeNext() {
  if (inside_.empty() || !_pickableCollectorBase) return;
  engine::Ref<InventoryManager> carrier = inside_.front();
  // Set before StartTask: HandOver's first part runs inside that call, and an exit it causes must
  // find this carrier in served_.
  served_ = carrier;
  task_ = {};
  engine::TaskHandle handle = StartTask(HandOver(carrier, _pickableCollectorBase, _pickTime));
  // The first hand-over may have made the carrier leave (a listener deactivating it), and the
  // next one may be served already: this task only goes on for a carrier still served by it.
  if (served_ == carrier && !task_)
    task_ = handle;
  else
    StopTask(handle);
}

void PickableSourceCollector::OnDisable() {
  inside_.clear();
  served_ = nullptr;
  task_ = {};
}

}  // namespace Stackyard::Pickables
