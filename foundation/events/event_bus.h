#pragma once
// A typed, prioritised, re-entrancy-safe publish/subscribe bus. The program uses one instance,
// behind the CentralBus facade (central_bus.h); tests and tools may make their own.
//
// Delivery rules:
// - Listeners of a record type are called in descending priority; equal priorities in the order
//   they subscribed. Subscribing the same handler twice makes two listeners.
// - A raise made while any delivery is in progress (that is, from inside a listener, of any
//   record type) is queued, and the inner Raise returns at once. When the outermost delivery
//   has called its last listener, the queue is delivered front to back; raises made during those
//   deliveries join the back of the same queue.
// - Every delivery hands its listeners one copy of the record, owned by the bus, by reference:
//   a change made by one listener is seen by the later ones, never by the raiser.
// - A listener that throws (including engine::MissingReference when its target object was
//   destroyed) is logged with engine::Log::Error; the remaining listeners still run.
// - Subscribing during a delivery of the same record type: the new listener is called in that
//   delivery when its priority is lower than or equal to the running listener's, otherwise
//   first by the next raise.
// - Unsubscribing during a delivery removes every equal listener at once; a removed listener
//   that was not called yet is not called, and every remaining listener is called exactly once
//   (a listener may unsubscribe itself).
//
// Cost: each record type gets a process-wide index on first use, so finding a type's listener
// list is one vector index; an un-nested raise copies the record once and allocates nothing.
// Queued raises allocate one small block each. Main thread only; no locks.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"

namespace Kavel::Events {

// Marker base of every event record. Records are small copyable values.
struct IEvent {};

template <class T>
concept EventRecord = std::is_class_v<T> && std::is_base_of_v<IEvent, T> &&
    std::is_copy_constructible_v<T> && !std::is_const_v<T>;

// A listener's handler: a target and one of its methods, taking the record by reference. Two
// handlers built separately for the same target and method are equal (see engine/core/delegate.h).
template <class TEvent>
using EventHandler = engine::Delegate<void(TEvent&)>;

namespace detail {
size_t NextEventTypeIndex();
// One slot per record type, constant-initialised (so usable at any point of start-up) and
// filled on first use: finding a type's list is a load and a compare, no guard or call.
template <class TEvent>
struct EventTypeSlot {
  static inline size_t index = SIZE_MAX;
};
template <class TEvent>
inline size_t EventTypeIndex() {
  size_t& index = EventTypeSlot<TEvent>::index;
  if (index == SIZE_MAX) [[unlikely]]
    index = NextEventTypeIndex();
  return index;
}
void LogListenerFailure(const std::type_info& record, const char* what);
void LogNanPriority(const std::type_info& record);
void LogEmptyHandler(const std::type_info& record);
}  // namespace detail

class EventBus {
 public:
  EventBus();
  ~EventBus();
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  // Delivers `event` to the listeners of exactly TEvent, or queues a copy when a delivery is in
  // progress. Raising a type nobody listens to does nothing.
  template <EventRecord TEvent>
  void Raise(const TEvent& event);

  // Adds a listener. A NaN priority is logged and treated as the lowest priority; an empty
  // handler is logged and not added.
  template <EventRecord TEvent>
  void Subscribe(EventHandler<TEvent> handler, float priority);

  // Removes every listener of TEvent whose handler equals `handler`; `priority` is ignored.
  // Unsubscribing a handler that is not subscribed does nothing.
  template <EventRecord TEvent>
  void Unsubscribe(EventHandler<TEvent> handler, float priority = 0.0f);

  template <EventRecord TEvent>
  size_t ListenerCount() const;
  int raiseDepth() const { return depth_; }  // 0 when no delivery is in progress
  size_t pendingCount() const { return pending_.size(); }

  // The listeners of one record type. Made on first use and kept as long as the bus, at a fixed
  // address, so a caller that raises one type often can find it once (Channel) and raise
  // through it (RaiseOn) without the look-up by type.
  template <class TEvent>
  struct List;
  template <EventRecord TEvent>
  List<TEvent>& Channel() {
    return Get<TEvent>();
  }
  // Raise, on a list this bus made. Inlined into the caller, with the delivery loop.
  template <EventRecord TEvent>
  [[gnu::always_inline]] inline void RaiseOn(List<TEvent>& list, const TEvent& event);

 private:
  struct ListBase {
    virtual ~ListBase() = default;
  };

 public:
  template <class TEvent>
  struct List : ListBase {
    // Parallel arrays, sorted by descending priority: the delivery loop walks only handlers.
    std::vector<EventHandler<TEvent>> handlers;
    std::vector<float> priorities;
    bool delivering = false;
    bool changed = false;  // while delivering: the arrays were changed by the running listener
    size_t next = 0;       // while delivering: index of the next listener to call
    // While delivering, the running listener sits at next - 1 unless it has unsubscribed; then
    // its priority is kept here, because later subscriptions are ranked against it.
    bool runningRemoved = false;
    float runningRemovedPriority = 0.0f;
    // Handlers removed during a delivery stay alive until it ends: the running one may be among
    // them, and a handler wrapping a free callable owns that callable.
    std::vector<EventHandler<TEvent>> removedDuringDelivery;
  };

 private:
  struct Pending {
    virtual ~Pending() = default;
    virtual void Deliver(EventBus& bus) = 0;
  };
  template <class TEvent>
  struct PendingEvent final : Pending {
    explicit PendingEvent(const TEvent& e) : event(e) {}
    void Deliver(EventBus& bus) override {
      if (List<TEvent>* list = bus.Find<TEvent>()) bus.Deliver(*list, event);
    }
    TEvent event;
  };

  template <class TEvent>
  List<TEvent>* Find() const {
    size_t index = detail::EventTypeIndex<TEvent>();
    return index < lists_.size() ? static_cast<List<TEvent>*>(lists_[index].get()) : nullptr;
  }
  template <class TEvent>
  List<TEvent>& Get();
  // Inlined into Raise: a raise to one listener then costs little more than the call itself.
  template <class TEvent>
  [[gnu::always_inline]] inline void Deliver(List<TEvent>& list, TEvent& event);
  void Drain();

  std::vector<std::unique_ptr<ListBase>> lists_;  // by record type index; null where unused
  int depth_ = 0;
  std::deque<std::unique_ptr<Pending>> pending_;
};

// ---- implementation -----------------------------------------------------------------------------

template <EventRecord TEvent>
void EventBus::Raise(const TEvent& event) {
  if (depth_ > 0) {
    pending_.push_back(std::make_unique<PendingEvent<TEvent>>(event));
    return;
  }
  List<TEvent>* list = Find<TEvent>();
  if (!list || list->handlers.empty()) return;  // nothing runs, so nothing can be queued
  TEvent copy(event);
  Deliver(*list, copy);
  if (!pending_.empty()) [[unlikely]]
    Drain();
}

template <EventRecord TEvent>
inline void EventBus::RaiseOn(List<TEvent>& list, const TEvent& event) {
  if (depth_ > 0) [[unlikely]] {
    pending_.push_back(std::make_unique<PendingEvent<TEvent>>(event));
    return;
  }
  if (list.handlers.empty()) return;
  TEvent copy(event);
  Deliver(list, copy);
  if (!pending_.empty()) [[unlikely]]
    Drain();
}

template <class TEvent>
inline void EventBus::Deliver(List<TEvent>& list, TEvent& event) {
  if (list.handlers.empty()) return;
  ++depth_;
  list.delivering = true;
  // `changed` and `runningRemoved` are false here: the loop below clears them whenever they
  // are raised, and a list is never delivered twice at once (nested raises are queued).
  // The loop keeps its place in registers; a listener that changes this list raises `changed`,
  // and the place is then re-read from `next`, which Subscribe/Unsubscribe keep right.
  bool changedAny = false;  // handlers removed meanwhile are kept until the end
  size_t i = 0, size = list.handlers.size();
  EventHandler<TEvent>* handlers = list.handlers.data();
  while (i < size) {
    list.next = i + 1;
    // The handler may move or be removed while it runs; it is not touched after the call.
    try {
      handlers[i](event);
    } catch (const std::exception& e) {
      detail::LogListenerFailure(typeid(TEvent), e.what());
    } catch (...) {
      detail::LogListenerFailure(typeid(TEvent), nullptr);
    }
    if (list.changed) [[unlikely]] {
      changedAny = true;
      list.changed = false;
      list.runningRemoved = false;
      i = list.next;
      size = list.handlers.size();
      handlers = list.handlers.data();
    } else {
      ++i;
    }
  }
  list.delivering = false;
  if (changedAny) [[unlikely]]
    list.removedDuringDelivery.clear();
  --depth_;
}

template <class TEvent>
EventBus::List<TEvent>& EventBus::Get() {
  size_t index = detail::EventTypeIndex<TEvent>();
  if (index >= lists_.size()) lists_.resize(index + 1);
  if (!lists_[index]) lists_[index] = std::make_unique<List<TEvent>>();
  return *static_cast<List<TEvent>*>(lists_[index].get());
}

template <EventRecord TEvent>
void EventBus::Subscribe(EventHandler<TEvent> handler, float priority) {
  if (!handler) {
    detail::LogEmptyHandler(typeid(TEvent));
    return;
  }
  if (std::isnan(priority)) {
    detail::LogNanPriority(typeid(TEvent));
    priority = -INFINITY;
  }
  List<TEvent>& list = Get<TEvent>();
  auto& p = list.priorities;
  // After every listener with a priority >= this one: the first with a strictly lower one.
  size_t lo = 0, hi = p.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (p[mid] >= priority)
      lo = mid + 1;
    else
      hi = mid;
  }
  const auto at = static_cast<std::ptrdiff_t>(lo);
  if (list.delivering) {
    // Everything not yet called sits at `next` or later and has a priority <= the running
    // listener's. A new listener that ranks above the running one must wait for the next raise;
    // it can land exactly on `next` when the running listener has just unsubscribed itself.
    float running = list.runningRemoved ? list.runningRemovedPriority : p[list.next - 1];
    if (lo < list.next || (lo == list.next && priority > running)) ++list.next;
  }
  // Room first, so the two inserts below cannot fail half way.
  p.reserve(p.size() + 1);
  list.handlers.reserve(list.handlers.size() + 1);
  p.insert(p.begin() + at, priority);
  list.handlers.insert(list.handlers.begin() + at, std::move(handler));
  if (list.delivering) list.changed = true;
}

template <EventRecord TEvent>
void EventBus::Unsubscribe(EventHandler<TEvent> handler, float) {
  List<TEvent>* list = Find<TEvent>();
  if (!list) return;
  auto& h = list->handlers;
  auto& p = list->priorities;
  size_t write = 0, next = list->next;
  for (size_t read = 0; read < h.size(); ++read) {
    if (h[read] == handler) {
      if (list->delivering) {
        if (read + 1 == list->next && !list->runningRemoved) {
          list->runningRemoved = true;
          list->runningRemovedPriority = p[read];
        }
        if (read < list->next) --next;
        list->removedDuringDelivery.push_back(std::move(h[read]));
      }
      continue;
    }
    if (write != read) {
      h[write] = std::move(h[read]);
      p[write] = p[read];
    }
    ++write;
  }
  if (write == h.size()) return;  // nothing matched
  if (list->delivering) list->changed = true;
  h.erase(h.begin() + static_cast<std::ptrdiff_t>(write), h.end());
  p.erase(p.begin() + static_cast<std::ptrdiff_t>(write), p.end());
  list->next = next;
}

template <EventRecord TEvent>
size_t EventBus::ListenerCount() const {
  List<TEvent>* list = Find<TEvent>();
  return list ? list->handlers.size() : 0;
}

}  // namespace Kavel::Events
