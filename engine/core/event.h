#pragma once
// Events: a list of runtime listeners (delegates) and of authored calls (a target object, the
// name of one of its actions, an optional constant argument), all called by Invoke.
//
// Listeners are called in the order they were added, runtime listeners first. Adding or
// removing listeners inside Invoke is safe: the call works on the lists as they were when it
// started (a listener removed meanwhile is still called by it, one added is not). A raise
// allocates nothing unless a listener changes the event's listeners. A listener that throws, or
// an authored call whose target is gone, is logged and the remaining listeners still run. A
// listener may destroy the event: the raise calls the rest of its listeners and stops there.
// An authored call without a constant argument passes the event's own argument on when the
// action takes one.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"

namespace engine {

struct EventCall {
  Ref<Object> target;
  std::string action;
  ActionArg argument;
};

// Content: {"target": reference, "action": name, "argument": constant (optional)}. The action
// must exist on the target's type: a misspelt name is a load error, not a silent no-op.
template <>
struct FieldCodec<EventCall> {
  static void Load(const Json& j, EventCall& out, LoadContext& ctx);
  static void Copy(const EventCall& source, EventCall& copy, CopyContext& ctx);
};

// Calls one authored call; throws MissingReference for a gone target and invalid_argument for
// an unknown action or an argument of the wrong type.
void InvokeEventCall(const EventCall& call, const ActionArg& eventArgument);

template <class... Args>
class Event {
 public:
  using Listener = Delegate<void(Args...)>;

  Event() = default;
  // A copy has the same listeners and calls but is an event of its own: its lifetime token is
  // not shared with the original.
  Event(const Event& other) : listeners_(CopyOf(other.listeners_)), calls_(other.calls_) {}
  Event& operator=(const Event& other) {
    if (this == &other) return *this;
    Listeners* copy = CopyOf(other.listeners_);
    Release(listeners_);
    listeners_ = copy;
    calls_ = other.calls_;
    return *this;
  }
  ~Event() {
    Release(listeners_);
    // A raise still running on this event (a listener destroyed it) stops before the calls.
    for (Raise* r = raising_; r; r = r->outer) r->eventGone = true;
  }

  // A token that expires when this event is destroyed, for code that keeps a pointer to the
  // event beyond the life of the object holding it (a binding undone later). Made on first use.
  std::weak_ptr<const void> LifetimeToken() const {
    if (!lifetime_) lifetime_ = std::make_shared<char>(0);
    return lifetime_;
  }

  void AddListener(Listener listener) { Writable().push_back(std::move(listener)); }
  template <class T, class M>
  void AddListener(T* target, M method) {
    AddListener(Listener(target, method));
  }
  // Removes every runtime listener equal to the given one.
  void RemoveListener(const Listener& listener) {
    if (!listeners_) return;
    const auto& items = listeners_->items;
    if (std::find(items.begin(), items.end(), listener) == items.end()) return;
    std::erase(Writable(), listener);
  }
  template <class T, class M>
  void RemoveListener(T* target, M method) {
    RemoveListener(Listener(target, method));
  }
  void RemoveAllListeners() {
    Release(listeners_);
    listeners_ = nullptr;
  }
  size_t listenerCount() const { return listeners_ ? listeners_->items.size() : 0; }

  void AddCall(EventCall call) { calls_.push_back(std::move(call)); }
  const std::vector<EventCall>& calls() const { return calls_; }
  std::vector<EventCall>& calls() { return calls_; }

  void Invoke(Args... args) const {
    Raise raise{raising_};
    RaiseScope scope{*this, raise};
    // The listeners as they were when the call began: the list is shared with this raise, and
    // adding or removing inside a listener gives the event a new list of its own, so nothing is
    // copied unless a listener changes the event.
    if (Listeners* list = listeners_) {
      Hold hold{list};
      const size_t count = list->items.size();
      for (size_t i = 0; i < count; ++i) CallListener(list->items[i], args...);
    }
    if (raise.eventGone || calls_.empty()) return;
    ActionArg passOn = ToArg(args...);
    auto calls = calls_;
    for (auto& call : calls) {
      try {
        InvokeEventCall(call, passOn);
      } catch (const std::exception& e) {
        Log::Error("event call " + call.action + " failed: " + e.what());
      }
    }
  }

 private:
  // The runtime listeners, shared by the event and the raises walking them. While any raise
  // walks a list it is never changed: a change first gives the event a copy, and the old list is
  // freed by the last raise done with it.
  struct Listeners {
    std::vector<Listener> items;
    int raises = 0;        // raises walking this list
    bool retired = false;  // no longer the event's list
  };
  struct Hold {
    Listeners* list;
    explicit Hold(Listeners* l) : list(l) { ++list->raises; }
    ~Hold() {
      if (--list->raises == 0 && list->retired) delete list;
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };
  // The raises running on this event, innermost first, so its destructor can tell them.
  struct Raise {
    Raise* outer;
    bool eventGone = false;
  };
  struct RaiseScope {
    const Event& event;
    Raise& raise;
    RaiseScope(const Event& e, Raise& r) : event(e), raise(r) { event.raising_ = &raise; }
    ~RaiseScope() {
      if (!raise.eventGone) event.raising_ = raise.outer;
    }
    RaiseScope(const RaiseScope&) = delete;
    RaiseScope& operator=(const RaiseScope&) = delete;
  };

  static Listeners* CopyOf(const Listeners* other) {
    if (!other || other->items.empty()) return nullptr;
    return new Listeners{other->items};
  }
  static void Release(Listeners* list) {
    if (!list) return;
    if (list->raises > 0)
      list->retired = true;
    else
      delete list;
  }
  // The list to change: the event's own, or a fresh copy when a raise is walking it.
  std::vector<Listener>& Writable() {
    if (!listeners_) {
      listeners_ = new Listeners;
    } else if (listeners_->raises > 0) {
      Listeners* copy = new Listeners{listeners_->items};
      listeners_->retired = true;
      listeners_ = copy;
    }
    return listeners_->items;
  }

  static void CallListener(const Listener& listener, Args... args) {
    try {
      listener(args...);
    } catch (const std::exception& e) {
      Log::Error(std::string("event listener failed: ") + e.what());
    }
  }
  static ActionArg ToArg() { return std::monostate{}; }
  template <class A>
  static ActionArg ToArg(const A& a) {
    using P = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<P, bool> || std::is_same_v<P, int> || std::is_same_v<P, float> ||
                  std::is_same_v<P, std::string>)
      return a;
    else if constexpr (std::is_pointer_v<P> && std::is_base_of_v<Object, std::remove_pointer_t<P>>)
      return Ref<Object>(a);
    else
      return std::any(P(a));
  }
  template <class A, class B, class... Rest>
  static ActionArg ToArg(const A&, const B&, const Rest&...) {
    return std::monostate{};
  }

  Listeners* listeners_ = nullptr;
  std::vector<EventCall> calls_;  // authored; copied into copies with their targets remapped
  mutable std::shared_ptr<const void> lifetime_;
  mutable Raise* raising_ = nullptr;
};

// Content: a list of {"target": reference, "action": name, "argument": constant}.
template <class... Args>
struct FieldCodec<Event<Args...>> {
  static void Load(const Json& j, Event<Args...>& out, LoadContext& ctx) {
    LoadValue(j, out.calls(), ctx);
  }
  static void Copy(const Event<Args...>& source, Event<Args...>& copy, CopyContext& ctx) {
    CopyValue(source.calls(), copy.calls(), ctx);
  }
};

// The constant argument of an authored call: true/false, a number, a text or a reference.
template <>
struct FieldCodec<ActionArg> {
  static void Load(const Json& j, ActionArg& out, LoadContext& ctx);
  static void Copy(const ActionArg& source, ActionArg& copy, CopyContext& ctx);
};

}  // namespace engine
