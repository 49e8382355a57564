#pragma once
// The game's one mode: it builds the level for the saved level number as a child of its own
// object, puts up the in-game panel, the joystick and the coin counter, and on the player's
// death shows the game-over panel, whose retry tears the level down and builds it again.
// The in-game panel's restart button rebuilds the level as retry does. While the game-over or
// the done card is up, the joystick is hidden (it is neither drawn over the card nor moved by
// the finger that taps it), and it comes back with the next build.
// Key Q toggles between the near and the far in-game camera (a development aid).
//
// A level is done when every buildable structure in it is complete (a level without one never
// is): a second later, while the last building flashes its outline, the done panel comes up
// once, and its next button counts the saved level up and builds the level that follows. A fall
// after the last building is finished changes nothing: the level is already won.

#include <vector>

#include "foundation/base/camera/camera_system.h"
#include "foundation/base/modes/game_mode.h"
#include "game/events.h"
#include "game/flow/level_generator.h"
#include "game/shared/level.h"
#include "game/structures/structure.h"

class LevelMode : public Kavel::Base::GameMode {
  ENGINE_TYPE(LevelMode, Kavel::Base::GameMode)
 public:
  static void Describe(engine::TypeBuilder<LevelMode>& t);

  static constexpr const char* NEAR_CAMERA = "IngameCam";
  static constexpr const char* FAR_CAMERA = "IngameCamFar";
  // Seconds between the level being done and the done panel covering it.
  static constexpr float DONE_PANEL_DELAY = 1.0f;

  engine::Ref<LevelGenerator> levelGenerator;
  engine::Ref<Kavel::Base::CameraSystem> cameraSystem;

  Level* level() const { return level_.Get(); }  // the live level; none before the first build

  // Enables the mode, builds the level and listens to PlayerKilled.
  void OnEnter() override;

  // The level is won: the done panel comes up DONE_PANEL_DELAY later (once per built level),
  // its next button bound to NextLevel.
  void LevelDone();
  // Reports the level done, which counts the saved level up, and builds the next level.
  void NextLevel();
  bool IsLevelDone() const { return levelDone_; }
  // What a player works with in a level, one box per part (each building with its tag, board
  // and blueprint, each pile, chest, and the player); the in-game cameras keep every part in
  // view on upright screens. ContentBox is the one box round them all.
  static std::vector<engine::Bounds> ContentParts(const Level& level);
  static engine::Bounds ContentBox(const Level& level);

 protected:
  void Update() override;
  void OnDestroy() override;  // a destroyed mode leaves no listener behind on the channel

 private:
  void SetupLevel();
  void Restart();
  void PlayerKilledHandler(Kavel::Events::PlayerKilled& data);
  bool AllBuilt() const;
  void ShowDonePanel();
  void StopPlayer();
  void
  FrameLevelContent();  // the done card is up: the player stands and touches no longer steer it

  engine::Ref<Level> level_;
  std::vector<engine::Ref<Structure>> buildables_;  // the live level's, found once per build
  bool levelDone_ = false;
  bool donePanelShown_ = false;
  double doneTime_ = 0;  // game time the level was won
};
