#include "foundation/events/central_bus.h"

namespace Kavel::Events {

EventBus& CentralBus::Bus() {
  // Never destroyed: listeners may still unsubscribe from destructors that run at exit.
  static EventBus* bus = new EventBus();
  return *bus;
}

namespace {
// Makes the bus during static initialisation, before main and so before any scene loads.
// Anything that uses CentralBus links this file, because Instance() refers to Bus().
[[maybe_unused]] const bool busCreatedAtStartUp = (CentralBus::Bus(), true);
}  // namespace

}  // namespace Kavel::Events
