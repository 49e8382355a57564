#pragma once
// The program's one event channel: a static facade over a single EventBus (event_bus.h states
// the delivery rules). Components that do not know each other talk through it:
//
//   CentralBus::Subscribe(this, &CoinOverlay::OnCoinUsed, 0);      // when shown / started
//   CentralBus::Raise(CoinUsed{});                                  // from anywhere
//   CentralBus::Unsubscribe(this, &CoinOverlay::OnCoinUsed, 0);    // a fresh handler is fine
//
// The bus is created during static initialisation of the program (before main, so before any
// scene or component exists) and at the latest on first use; it is never replaced and never
// destroyed, so it is usable until the process ends. Nothing removes listeners on scene or
// level changes: a subscription lasts until it is unsubscribed. A listener whose target was
// destroyed stays subscribed; calling it fails with engine::MissingReference, which is logged.
// Main thread only.

#include "foundation/events/event_bus.h"

namespace Kavel::Events {

class CentralBus {
 public:
  CentralBus() = delete;

  // Inlined into the caller with its delivery loop, so a raise to one listener costs little more
  // than calling that listener's handler (bench/event_channel_bench.cpp measures both).
  template <EventRecord TEvent>
  [[gnu::always_inline]] static inline void Raise(const TEvent& event) {
    // The type's list is found once; a raise then goes straight to its listeners.
    EventBus::List<TEvent>* list = ChannelSlot<TEvent>::list;
    if (!list) [[unlikely]]
      list = BindChannel<TEvent>();
    bound_->RaiseOn(*list, event);
  }

  template <EventRecord TEvent>
  static void Subscribe(EventHandler<TEvent> handler, float priority) {
    Instance().Subscribe(std::move(handler), priority);
  }
  template <class T, class C, EventRecord TEvent>
  requires std::is_base_of_v<C, T>
  static void Subscribe(T* target, void (C::*method)(TEvent&), float priority) {
    Instance().Subscribe(EventHandler<TEvent>(target, method), priority);
  }

  // Removes every listener with an equal handler (same target and method); priority is ignored.
  template <EventRecord TEvent>
  static void Unsubscribe(EventHandler<TEvent> handler, float priority) {
    Instance().Unsubscribe(std::move(handler), priority);
  }
  template <class T, class C, EventRecord TEvent>
  requires std::is_base_of_v<C, T>
  static void Unsubscribe(T* target, void (C::*method)(TEvent&), float priority) {
    Instance().Unsubscribe(EventHandler<TEvent>(target, method), priority);
  }

  // The bus itself, for inspection (listener counts, raise depth).
  static EventBus& Bus();

 private:
  // Inline so a raise costs no call into another file; the reference is bound once.
  static EventBus& Instance() {
    static EventBus& bus = Bus();
    return bus;
  }

  // Each record type's list, once a raise has found it. Constant-initialised, so a raise tests a
  // plain pointer instead of a function-local static's guard; bound_ is the bus, set before any
  // slot is.
  template <class TEvent>
  struct ChannelSlot {
    static inline EventBus::List<TEvent>* list = nullptr;
  };
  static inline EventBus* bound_ = nullptr;
  template <class TEvent>
  [[gnu::noinline]] static EventBus::List<TEvent>* BindChannel() {
    bound_ = &Instance();
    return ChannelSlot<TEvent>::list = &bound_->Channel<TEvent>();
  }
};

}  // namespace Kavel::Events
