/*
 * Starts the game: OnAwake sets the frame rate and finds the mode controller, which Start then
 * uses to enter the level mode. Describe also installs the callback through which lower folders
 * reach the tuning variables.
 */
#include "game/flow/main.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/economy/game_variables.h"
#include "game/flow/level_mode.h"

void Main::Describe(engine::TypeBuilder<Main>& t) {
  // The folders below reach the main object's variables through GameVariables.
  SetMainVariablesSource([]() -> std::optional<::Variables*> {
    // Having no Main gives nullopt, while a Main without variables assigned gives a null pointer,
    // so callers can tell them apart.
    if (!engine::World::Get().FindFirst<Main>()) return std::nullopt;
    return Main::Instance()->Variables();
  });
  t.Field("variables", &Main::variables)
      .Field("testVariables", &Main::testVariables)
      .Action("NoFunction", &Main::NoFunction);
}

void Main::NoFunction() {
  engine::Vibration::Request(VIBRATION_MS);
}

void Main::OnAwake() {
  Singleton::OnAwake();
  engine::Time::SetTargetFrameRate(TARGET_FRAME_RATE);
  gameController_ = GetComponent<Kavel::Base::GameModeController>();
  if (!gameController_)
    engine::Log::Error("Main needs a GameModeController on its object (" + sceneObject().name() +
                       ")");
}

void Main::Start() {
  if (auto* controller = gameController_.Get()) controller->GoTo<LevelMode>();
}
