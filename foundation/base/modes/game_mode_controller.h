#pragma once
// The controller of a scene's game modes: knows every mode listed in gameModeList, keeps at most
// one current and switches between them by exact type.
//
// Creation step: each listed mode is registered under its exact runtime type, given Init(this)
// and left (OnExit), so all of them start inactive and none is current. A second mode of a type
// already registered throws std::invalid_argument, which ends the set-up (the engine logs it
// with the controller's object); the modes after it are not registered. An empty entry (a mode
// that is missing) ends the set-up the same way.

#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "foundation/base/modes/game_mode.h"

namespace Kavel::Base {

class GameModeController : public engine::Behaviour {
  ENGINE_TYPE(GameModeController, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<GameModeController>& t) {
    t.Field("gameModeList", &GameModeController::gameModeList);
  }

  // Authored: the scene's own mode objects (not templates), in registration order.
  std::vector<engine::Ref<GameMode>> gameModeList;

  // Switches to the mode registered under exactly T (a base type finds nothing; an unregistered
  // or destroyed mode: no effect). A different mode is entered first, then the current one is
  // left; asking for the current mode's type only calls its OnReset.
  template <class T>
  void GoTo() {
    auto it = gameModes_.find(std::type_index(typeid(T)));
    if (it == gameModes_.end()) return;
    GameMode* mode = it->second.Get();
    if (!mode) return;
    Switch(*mode);
  }

  // The mode registered under exactly T. Throws std::out_of_range when T is not registered;
  // nullptr when the registered mode has been destroyed since.
  template <class T>
  T* GetGameMode() const {
    auto it = gameModes_.find(std::type_index(typeid(T)));
    if (it == gameModes_.end())
      throw std::out_of_range(std::string("GetGameMode: no mode of type ") + typeid(T).name() +
                              " is registered");
    return static_cast<T*>(it->second.Get());
  }

  // True, with `mode` set, when there is a current mode and it is a T (derived types count);
  // otherwise false and `mode` is nullptr.
  template <class T>
  bool TryGetCurrentGameMode(T*& mode) const {
    mode = dynamic_cast<T*>(currentGameMode_.Get());
    return mode != nullptr;
  }

  // None until the first switch.
  GameMode* currentGameMode() const { return currentGameMode_.Get(); }

 protected:
  void OnCreate() override;

 private:
  void Switch(GameMode& mode);

  std::unordered_map<std::type_index, engine::Ref<GameMode>> gameModes_;
  engine::Ref<GameMode> currentGameMode_;
};

}  // namespace Kavel::Base
