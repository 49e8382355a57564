#pragma once
// Events: a list of runtime listeners (delegates) and of authored calls (a target object, the
// name of one of its actions, an optional constant argument), all called by Invoke.
//
// Listeners are called in the order they were added, runtime listeners first. Adding or
// removing listeners inside Invoke is safe: the call works on the lists as they were when it
// started. A listener that throws, or an authored call whose target is gone, is logged and the
// remaining listeners still run.
// An authored call without a constant argument passes the event's own argument on when the
// action takes one.

#include <new>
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
  Event(const Event& other) : listeners_(other.listeners_), calls_(other.calls_) {}
  Event& operator=(const Event& other) {
    listeners_ = other.listeners_;
    calls_ = other.calls_;
    return *this;
  }

  // A token that expires when this event is destroyed, for code that keeps a pointer to the
  // event beyond the life of the object holding it (a binding undone later). Made on first use.
  std::weak_ptr<const void> LifetimeToken() const {
    if (!lifetime_) lifetime_ = std::make_shared<char>(0);
    return lifetime_;
  }

  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  template <class T, class M>
  void AddListener(T* target, M method) { AddListener(Listener(target, method)); }
  // Removes every runtime listener equal to the given one.
  void RemoveListener(const Listener& listener) { std::erase(listeners_, listener); }
  template <class T, class M>
  void RemoveListener(T* target, M method) { RemoveListener(Listener(target, method)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void AddCall(EventCall call) { calls_.push_back(std::move(call)); }
  const std::vector<EventCall>& calls() const { return calls_; }
  std::vector<EventCall>& calls() { return calls_; }

  void Invoke(Args... args) const {
    // The listeners as they were when the call began, so adding or removing inside a listener is
    // safe; a few are copied on the stack, so a raise allocates nothing in the usual case.
    const size_t count = listeners_.size();
    if (count <= INLINE_LISTENERS) {
      alignas(Listener) unsigned char storage[INLINE_LISTENERS * sizeof(Listener)];
      struct Copies {
        Listener* items;
        size_t made = 0;
        ~Copies() {
          for (size_t i = 0; i < made; ++i) items[i].~Listener();
        }
      } copies{reinterpret_cast<Listener*>(storage)};
      for (; copies.made < count; ++copies.made) new (&copies.items[copies.made]) Listener(listeners_[copies.made]);
      for (size_t i = 0; i < count; ++i) CallListener(copies.items[i], args...);
    } else {
      auto listeners = listeners_;
      for (auto& listener : listeners) CallListener(listener, args...);
    }
    if (calls_.empty()) return;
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
  static constexpr size_t INLINE_LISTENERS = 4;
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
  static ActionArg ToArg(const A&, const B&, const Rest&...) { return std::monostate{}; }

  std::vector<Listener> listeners_;
  std::vector<EventCall> calls_;  // authored; copied into copies with their targets remapped
  mutable std::shared_ptr<const void> lifetime_;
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
