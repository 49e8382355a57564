#pragma once
// Game modes: mutually exclusive parts of a game (menu, level, …), each a component on its own
// scene object, switched by a GameModeController. A mode is active (object active, component
// enabled) only while it is current.
//
// While current, a mode binds actions to scene events with AddAutoEventListener; leaving the
// mode (OnExit) undoes every such binding.
//
//   class LevelMode : public Kavel::Base::GameMode {
//     ENGINE_TYPE(LevelMode, Kavel::Base::GameMode)
//    public:
//     void OnEnter() override {
//       GameMode::OnEnter();
//       AddUniqueAutoEventListener(retryButton->onClick, this, &LevelMode::Retry);
//     }
//   };

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/event.h"

namespace Kavel::Base {

class GameModeController;

class IGameMode {
 public:
  virtual ~IGameMode() = default;
  virtual void Init(GameModeController& controller) = 0;
  virtual void OnEnter() = 0;
  virtual void OnExit() = 0;
  virtual void OnReset() = 0;
};

// One binding made by a current mode: an event without arguments and the action added to it.
// Two records are equal when they name the same event and equal actions (same target, same
// method, however separately the actions were made).
struct AutoEventHandler {
  AutoEventHandler(engine::Event<>* boundEvent, engine::Delegate<void()> boundAction,
                   const engine::Object* eventOwner = nullptr)
      : boundEvent(boundEvent),
        boundAction(std::move(boundAction)),
        eventOwner(const_cast<engine::Object*>(eventOwner)),
        eventAlive(boundEvent ? boundEvent->LifetimeToken() : std::weak_ptr<const void>{}) {}

  engine::Event<>* boundEvent = nullptr;
  engine::Delegate<void()> boundAction;
  // The object the event is a member of, when it was given: if that object is destroyed before
  // the binding is undone, the event is gone with it and is not touched. Not part of equality.
  engine::Ref<engine::Object> eventOwner;
  // Expires with the event itself, owner given or not: a binding to an event that is gone (its
  // object destroyed since) is dropped without touching it.
  std::weak_ptr<const void> eventAlive;

  bool EventGone() const {
    bool ownerGiven = eventOwner.handle() != engine::ObjectHandle{};
    return (ownerGiven && eventOwner.IsNone()) || eventAlive.expired();
  }

  friend bool operator==(const AutoEventHandler& a, const AutoEventHandler& b) {
    return a.boundEvent == b.boundEvent && a.boundAction == b.boundAction;
  }
};

class GameMode : public engine::Behaviour, public IGameMode {
  ENGINE_TYPE(GameMode, engine::Behaviour)
 public:
  // Called once by the controller at its creation step: remembers it and starts an empty
  // binding list.
  void Init(GameModeController& controller) override;
  // Enables this component, then activates its object.
  void OnEnter() override;
  // Undoes every auto binding, disables this component, then deactivates its object.
  void OnExit() override;
  // Called instead of OnEnter when the current mode is asked for again. Nothing in the base.
  void OnReset() override {}

  const std::vector<AutoEventHandler>& autoEventHandlers() const { return autoEventHandlers_; }

 protected:
  // Adds `action` to `event` and records the pair so that OnExit removes it. Repeated calls with
  // the same pair bind it again. The event may be destroyed (with its object) while this mode is
  // current: the binding is then dropped on leaving. `eventOwner` (optional) is the object
  // holding `event`; it is checked too.
  void AddAutoEventListener(engine::Event<>& event, engine::Delegate<void()> action,
                            const engine::Object* eventOwner = nullptr);
  // As AddAutoEventListener, unless an equal binding is already recorded.
  void AddUniqueAutoEventListener(engine::Event<>& event, engine::Delegate<void()> action,
                                  const engine::Object* eventOwner = nullptr);
  template <class C, class M>
  void AddAutoEventListener(engine::Event<>& event, C* target, M method,
                            const engine::Object* eventOwner = nullptr) {
    AddAutoEventListener(event, engine::Delegate<void()>(target, method), eventOwner);
  }
  template <class C, class M>
  void AddUniqueAutoEventListener(engine::Event<>& event, C* target, M method,
                                  const engine::Object* eventOwner = nullptr) {
    AddUniqueAutoEventListener(event, engine::Delegate<void()>(target, method), eventOwner);
  }

  // Removes each recorded action from its event, in the order recorded, and empties the list.
  void RemoveAllAutoEventListeners();

  // The controller that registered this mode (none before Init).
  engine::Ref<GameModeController> controller_;

 private:
  std::vector<AutoEventHandler> autoEventHandlers_;
};

}  // namespace Kavel::Base
