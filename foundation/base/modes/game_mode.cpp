/*
 * Switches a mode's object on and off and keeps a record of its event bindings. Each listener
 * added through AddAutoEventListener is stored beside its event, and OnExit walks that list to
 * unbind before the component and object go inactive.
 */
#include "foundation/base/modes/game_mode.h"

#include <algorithm>

#include "foundation/base/modes/game_mode_controller.h"

namespace Kavel::Base {

void GameMode::Init(GameModeController& owner) {
  controller_ = &owner;
  autoEventHandlers_.clear();
}

void GameMode::OnEnter() {
  SetEnabled(true);
  sceneObject().SetActive(true);
}

void GameMode::OnExit() {
  RemoveAllAutoEventListeners();
  SetEnabled(false);
  sceneObject().SetActive(false);
}

void GameMode::AddAutoEventListener(engine::Event<>& event, engine::Delegate<void()> action,
                                    const engine::Object* eventOwner) {
  // The record takes its copy before the move below, which leaves action without a dependable
  // value.
  autoEventHandlers_.emplace_back(&event, action, eventOwner);
  event.AddListener(std::move(action));
}

void GameMode::AddUniqueAutoEventListener(engine::Event<>& event, engine::Delegate<void()> action,
                                          const engine::Object* eventOwner) {
  // eventOwner is left out because equality ignores it.
  AutoEventHandler record(&event, action);
  if (std::find(autoEventHandlers_.begin(), autoEventHandlers_.end(), record) !=
      autoEventHandlers_.end())
    return;
  AddAutoEventListener(event, std::move(action), eventOwner);
}

void GameMode::RemoveAllAutoEventListeners() {
  // Taken out first: an event's listener removal cannot reach back into a list being walked.
  std::vector<AutoEventHandler> handlers;
  handlers.swap(autoEventHandlers_);
  for (auto& h : handlers) {
    if (h.EventGone()) continue;  // the event went with its object
    h.boundEvent->RemoveListener(h.boundAction);
  }
}

}  // namespace Kavel::Base
