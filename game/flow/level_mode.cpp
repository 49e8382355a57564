/*
 * Runs one level from build to win or loss. SetupLevel instantiates the template for the saved
 * level number, frames it, resets the win state and shows the in-game UI; both the first entry and
 * each Restart go through it. Update polls the buildable structures, and the first time all are
 * complete LevelDone stamps the game time, from which the done panel's delay is measured. Retry
 * and restart rebuild the same number, while NextLevel advances the save first and then rebuilds.
 * The flags levelDone_ and donePanelShown_ keep a win from being stamped or shown twice.
 */
#include "game/flow/level_mode.h"

#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/core/touch_input.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "foundation/base/ui/ui_manager.h"
#include "foundation/events/central_bus.h"
#include "game/economy/chest.h"
#include "game/economy/currency_counter.h"
#include "game/flow/fallen_item_return.h"
#include "game/flow/panels.h"
#include "game/player/player.h"
#include "game/player/player_input.h"
#include "game/shared/save_game_manager.h"

using Kavel::Base::UiManager;
using Kavel::Events::CentralBus;
using Kavel::Events::PlayerKilled;

// The three State entries carry the win's progress: whether it happened, when, and whether its
// panel has been shown.
void LevelMode::Describe(engine::TypeBuilder<LevelMode>& t) {
  t.Field("levelGenerator", &LevelMode::levelGenerator)
      .Field("cameraSystem", &LevelMode::cameraSystem)
      .Action("LevelDone", &LevelMode::LevelDone)
      .Action("NextLevel", &LevelMode::NextLevel)
      .State(&LevelMode::levelDone_)
      .State(&LevelMode::donePanelShown_)
      .State(&LevelMode::doneTime_);
}

void LevelMode::OnEnter() {
  GameMode::OnEnter();
  SetupLevel();
  CentralBus::Subscribe(this, &LevelMode::PlayerKilledHandler, 0);
}

void LevelMode::OnDestroy() {
  CentralBus::Unsubscribe(this, &LevelMode::PlayerKilledHandler, 0);
}

void LevelMode::SetupLevel() {
  SaveGameManager* save = SaveGameManager::Instance();
  UiManager* ui = UiManager::Instance();
  if (!save || !ui) return;  // the singleton search has said what is missing
  // A missing generator and an unusable template both end up as null here, and the UI below is
  // still shown without a level.
  Level* fab = levelGenerator ? levelGenerator->GetLevelFab(save->Level()) : nullptr;
  if (!fab) {
    engine::Log::Error("LevelMode: no level template to build for level " +
                       std::to_string(save->Level()));
  } else {
    engine::SceneObject* copy = engine::Instantiate(fab->sceneObject(), engine::Vector3{0, 0, 0},
                                                    engine::Quaternion::Identity(), &sceneObject());
    level_ = copy->GetComponent<Level>();
    // Whatever falls over the rim comes back, so the level stays winnable.
    if (!copy->GetComponent<FallenItemReturn>()) copy->AddComponent<FallenItemReturn>();
  }
  // Must follow the assignment of level_, since the framing reads the new level's renderers
  // through it.
  FrameLevelContent();
  levelDone_ = false;
  donePanelShown_ = false;
  // Emptied even when no level was built, so AllBuilt never judges structures of the previous one.
  buildables_.clear();
  if (Level* live = level_.Get())
    for (Structure* s : live->GetComponentsInChildren<Structure>(true))
      if (s->Buildable()) buildables_.push_back(s);
  IngamePanel* ingame = ui->ShowPanel<IngamePanel>();
  if (ingame && ingame->restartButton)
    AddUniqueAutoEventListener(ingame->restartButton->onClick, this, &LevelMode::Restart,
                               ingame->restartButton.Get());
  ui->ShowOverlay<JoystickOverlay>();
  ui->ShowOverlay<CurrencyCounterOverlay>();
}

void LevelMode::Restart() {
  if (Level* live = level_.Get()) engine::Destroy(&live->sceneObject());
  // Cleared before the rebuild: if SetupLevel finds no template, level_ must not keep pointing at
  // the level being destroyed.
  level_ = nullptr;
  SetupLevel();
}

void LevelMode::PlayerKilledHandler(PlayerKilled&) {
  if (levelDone_) return;  // the done panel stays up: the level is won
  UiManager* ui = UiManager::Instance();
  GameOverPanel* panel = ui ? ui->ShowPanel<GameOverPanel>() : nullptr;
  // The stick is not drawn over the card, nor moved by the finger that taps retry.
  if (ui) ui->HideOverlay<JoystickOverlay>();
  if (!panel || !panel->retryButton) return;
  AddUniqueAutoEventListener(panel->OnRetryClicked(), this, &LevelMode::Restart,
                             panel->retryButton.Get());
}

void LevelMode::LevelDone() {
  if (levelDone_) return;
  // Set together with the time, so further calls cannot push the done panel back.
  levelDone_ = true;
  doneTime_ = engine::Time::GameTimePrecise();
}

void LevelMode::ShowDonePanel() {
  // Set before the panel is looked up, so Update does not retry each frame when there is no panel
  // to show.
  donePanelShown_ = true;
  StopPlayer();
  UiManager* ui = UiManager::Instance();
  GameDonePanel* panel = ui ? ui->ShowPanel<GameDonePanel>() : nullptr;
  if (ui) ui->HideOverlay<JoystickOverlay>();
  if (!panel || !panel->nextButton) return;
  AddUniqueAutoEventListener(panel->OnNextClicked(), this, &LevelMode::NextLevel,
                             panel->nextButton.Get());
}

std::vector<engine::Bounds> LevelMode::ContentParts(const Level& level) {
  std::vector<engine::Bounds> parts;
  auto take = [&](const engine::Component& part) {
    bool any = false;
    for (engine::Renderer* r : part.GetComponentsInChildren<engine::Renderer>(true)) {
      // The first renderer's own bounds start the box, so no default box stretches it; a part
      // without renderers adds no box.
      if (!any) parts.push_back(r->bounds());
      parts.back().Encapsulate(r->bounds());
      any = true;
    }
  };
  // What a player works with: buildings (with their tags, boards and blueprints), piles,
  // chests, and the player. Not the ground: it runs on past them.
  for (Structure* s : level.GetComponentsInChildren<Structure>(true)) take(*s);
  for (Chest* c : level.GetComponentsInChildren<Chest>(true)) take(*c);
  if (Player* p = level.GetComponentInChildren<Player>(true)) take(*p);
  return parts;
}

engine::Bounds LevelMode::ContentBox(const Level& level) {
  std::vector<engine::Bounds> parts = ContentParts(level);
  // With nothing to show, the result is an empty box at the level's position rather than one at
  // the world origin.
  if (parts.empty()) return engine::Bounds(level.transform().position(), {});
  engine::Bounds box = parts.front();
  for (const engine::Bounds& b : parts) box.Encapsulate(b);
  return box;
}

void LevelMode::FrameLevelContent() {
  Level* live = level_.Get();
  Kavel::Base::CameraSystem* rig = cameraSystem.Get();
  if (!live || !rig) return;
  // Each part a box of its own: the camera fits their corners, tighter than one box round all.
  std::vector<engine::Bounds> parts = ContentParts(*live);
  // Gives the cameras at least one part; here ContentBox takes its fallback, the empty box at the
  // level's position.
  if (parts.empty()) parts.push_back(ContentBox(*live));
  for (auto& camera : rig->cameras)
    if (camera) camera->SetFramingParts(parts);
}

void LevelMode::StopPlayer() {
  Level* live = level_.Get();
  if (!live) return;
  // Touches under the card no longer steer; a finger still down lets go as if lifted.
  for (engine::TouchInput* touch : live->GetComponentsInChildren<engine::TouchInput>())
    touch->SetEnabled(false);
  // Disabling touch input sends no lift by itself here, so each PlayerInput is handed one with a
  // default finger.
  for (PlayerInput* input : live->GetComponentsInChildren<PlayerInput>())
    input->OnFingerUp(engine::Finger{});
}

void LevelMode::NextLevel() {
  if (!levelDone_) return;  // a stray click while playing neither counts up nor rebuilds
  // The count must go up before Restart, because SetupLevel reads the level number back from the
  // save.
  if (SaveGameManager* save = SaveGameManager::Instance()) save->OnLevelDone();
  Restart();
}

bool LevelMode::AllBuilt() const {
  // Without this the loop would find nothing unfinished and declare an empty level won on its
  // first frame.
  if (buildables_.empty()) return false;
  // A reference whose structure is gone is skipped, so it does not block the win.
  for (auto& s : buildables_)
    if (s && !s->IsComplete()) return false;
  return true;
}

void LevelMode::Update() {
  if (!levelDone_ && level_ && AllBuilt()) LevelDone();
  // The small tolerance absorbs rounding in summed frame times: won at 12.0, the panel comes up on
  // the first frame at or after 12.999999.
  if (levelDone_ && !donePanelShown_ &&
      engine::Time::GameTimePrecise() - doneTime_ >= DONE_PANEL_DELAY - 1e-6)
    ShowDonePanel();
  if (!engine::Input::GetKeyDown(engine::Key::Q) || !cameraSystem) return;
  std::string current = cameraSystem->GetCurrentCameraName();
  cameraSystem->BlendTo(current.find("Far") != std::string::npos ? NEAR_CAMERA : FAR_CAMERA);
}
