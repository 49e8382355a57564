#include "game/flow/level_mode.h"

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "foundation/base/ui_manager.h"
#include "foundation/events/central_bus.h"
#include "game/economy/currency_counter.h"
#include "game/flow/panels.h"
#include "game/flow/save_game_manager.h"

using Kavel::Base::UiManager;
using Kavel::Events::CentralBus;
using Kavel::Events::PlayerKilled;

void LevelMode::Describe(engine::TypeBuilder<LevelMode>& t) {
  t.Field("levelGenerator", &LevelMode::levelGenerator)
      .Field("cameraSystem", &LevelMode::cameraSystem)
      .Action("LevelDone", &LevelMode::LevelDone);
}

void LevelMode::OnEnter() {
  GameMode::OnEnter();
  SetupLevel();
  CentralBus::Subscribe(this, &LevelMode::PlayerKilledHandler, 0);
}

void LevelMode::OnDestroy() { CentralBus::Unsubscribe(this, &LevelMode::PlayerKilledHandler, 0); }

void LevelMode::SetupLevel() {
  SaveGameManager* save = SaveGameManager::Instance();
  UiManager* ui = UiManager::Instance();
  if (!save || !ui) return;  // the singleton search has said what is missing
  Level* fab = levelGenerator ? levelGenerator->GetLevelFab(save->Level()) : nullptr;
  if (!fab) {
    engine::Log::Error("LevelMode: no level template to build for level " + std::to_string(save->Level()));
  } else {
    engine::SceneObject* copy =
        engine::Instantiate(fab->sceneObject(), engine::Vector3{0, 0, 0}, engine::Quaternion::Identity(), &sceneObject());
    level_ = copy->GetComponent<Level>();
  }
  ui->ShowPanel<IngamePanel>();
  ui->ShowOverlay<JoystickOverlay>();
  ui->ShowOverlay<CurrencyCounterOverlay>();
}

void LevelMode::Restart() {
  if (Level* live = level_.Get()) engine::Destroy(&live->sceneObject());
  level_ = nullptr;
  SetupLevel();
}

void LevelMode::PlayerKilledHandler(PlayerKilled&) {
  UiManager* ui = UiManager::Instance();
  GameOverPanel* panel = ui ? ui->ShowPanel<GameOverPanel>() : nullptr;
  if (!panel || !panel->retryButton) return;
  AddUniqueAutoEventListener(panel->OnRetryClicked(), this, &LevelMode::Restart, panel->retryButton.Get());
}

void LevelMode::LevelDone() {
  if (SaveGameManager* save = SaveGameManager::Instance()) save->OnLevelDone();
  UiManager* ui = UiManager::Instance();
  GameDonePanel* panel = ui ? ui->ShowPanel<GameDonePanel>() : nullptr;
  if (!panel || !panel->nextButton) return;
  AddUniqueAutoEventListener(panel->OnNextClicked(), this, &LevelMode::Restart, panel->nextButton.Get());
}

void LevelMode::Update() {
  if (!engine::Input::GetKeyDown(engine::Key::Q) || !cameraSystem) return;
  std::string current = cameraSystem->GetCurrentCameraName();
  cameraSystem->BlendTo(current.find("Far") != std::string::npos ? NEAR_CAMERA : FAR_CAMERA);
}
