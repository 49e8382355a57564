/*
 * Builds a registry of modes keyed by runtime type at creation, then moves one current-mode
 * reference among them on request.
 */
#include "foundation/base/modes/game_mode_controller.h"

#include <string>

namespace Kavel::Base {

void GameModeController::OnCreate() {
  gameModes_.clear();
  currentGameMode_ = nullptr;
  for (size_t i = 0; i < gameModeList.size(); ++i) {
    GameMode* mode = gameModeList[i].Get();
    if (!mode)
      throw std::invalid_argument("gameModeList[" + std::to_string(i) +
                                  "] is empty; every entry must name a mode of this scene");
    // typeid of the dereferenced pointer gives the object's own class, the key GoTo looks up; for
    // a duplicate, emplace keeps the first entry.
    if (!gameModes_.emplace(std::type_index(typeid(*mode)), mode).second)
      throw std::invalid_argument("gameModeList[" + std::to_string(i) + "] is a second " +
                                  mode->Type().name() + " (on \"" + mode->sceneObject().name() +
                                  "\"); each mode type may be listed once");
    mode->Init(*this);
    mode->OnExit();
  }
}

void GameModeController::Switch(GameMode& mode) {
  GameMode* current = currentGameMode_.Get();
  if (current == &mode) {
    mode.OnReset();
    return;
  }
  mode.OnEnter();
  if (current) current->OnExit();
  // Assigned last, so currentGameMode() still gives the old mode during OnEnter and OnExit.
  currentGameMode_ = &mode;
}

}  // namespace Kavel::Base
