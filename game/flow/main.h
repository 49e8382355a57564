#pragma once
// The one program-wide object of the main scene. At set-up it caps the frame rate at 60 and
// finds the game-mode controller on its own object; on its first frame it switches to the
// level mode. It also holds the game's tuning assets, which other components read through
// Main::Instance()->Variables().

#include "foundation/base/modes/game_mode_controller.h"
#include "foundation/base/singletons/singleton.h"
#include "game/economy/variables.h"
#include "game/flow/game_state.h"

class Main : public Kavel::Base::Singleton<Main> {
  ENGINE_TYPE(Main, Kavel::Base::Singleton<Main>)
 public:
  static void Describe(engine::TypeBuilder<Main>& t);

  static constexpr int TARGET_FRAME_RATE = 60;

  engine::Ref<::Variables> variables;
  engine::Ref<::TestVariables> testVariables;

  ::Variables* Variables() const { return variables.Get(); }
  ::TestVariables* TestVariables() const { return testVariables.Get(); }
  Kavel::Base::GameModeController* GameController() const { return gameController_.Get(); }

  static constexpr int VIBRATION_MS = 40;
  // Makes the device vibrate once (VIBRATION_MS) where the platform can: a phone's browser
  // does; the desktop and headless runs have no motor and do nothing. Nothing calls it.
  void NoFunction();

 protected:
  void OnAwake() override;
  void Start() override;

 private:
  engine::Ref<Kavel::Base::GameModeController> gameController_;
};
