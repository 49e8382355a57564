#pragma once
// An event whose listener list may be changed from any thread without locks: each change builds
// a new immutable list and publishes it with a compare-and-swap, retrying when another change
// got in first. Invoke calls the list that was current when it started.
//
// Superseded lists are kept until the event is destroyed, because a concurrent Invoke may still
// be walking one; listener changes are meant to be rare (a handful per run), and each costs one
// small list. Invoke itself belongs to the thread that owns the listeners' targets (the main
// loop); a listener that throws is logged and the rest still run.

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/log.h"

namespace Kavel::Base {

template <class... Args>
class LockFreeEvent {
 public:
  using Listener = engine::Delegate<void(Args...)>;

  LockFreeEvent() = default;
  ~LockFreeEvent() {
    const Version* v = current_.load(std::memory_order_acquire);
    while (v) {
      const Version* previous = v->previous;
      delete v;
      v = previous;
    }
  }
  LockFreeEvent(const LockFreeEvent&) = delete;
  LockFreeEvent& operator=(const LockFreeEvent&) = delete;

  // Appends a listener; the same listener added twice is called twice.
  void AddListener(Listener listener) {
    Change([&](std::vector<Listener>& list) {
      list.push_back(listener);
      return true;
    });
  }
  // Removes the last listener equal to the given one (same target and method), if any.
  void RemoveListener(const Listener& listener) {
    Change([&](std::vector<Listener>& list) {
      for (size_t i = list.size(); i-- > 0;)
        if (list[i] == listener) {
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
          return true;
        }
      return false;
    });
  }
  size_t listenerCount() const {
    const Version* v = current_.load(std::memory_order_acquire);
    return v ? v->listeners.size() : 0;
  }

  void Invoke(Args... args) const {
    const Version* v = current_.load(std::memory_order_acquire);
    if (!v) return;
    for (const Listener& listener : v->listeners) {
      try {
        listener(args...);
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("event listener failed: ") + e.what());
      }
    }
  }

 private:
  struct Version {
    std::vector<Listener> listeners;
    const Version* previous = nullptr;  // the list this one replaced
  };

  // Read, edit a copy, compare-and-swap; on conflict start again from the newer list.
  template <class Edit>
  void Change(Edit edit) {
    const Version* seen = current_.load(std::memory_order_acquire);
    for (;;) {
      auto* next = new Version{seen ? seen->listeners : std::vector<Listener>{}, seen};
      if (!edit(next->listeners)) {
        delete next;  // nothing to change
        return;
      }
      if (current_.compare_exchange_weak(seen, next, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
        return;
      delete next;  // `seen` now holds the newer list
    }
  }

  std::atomic<const Version*> current_{nullptr};
};

}  // namespace Kavel::Base
