#pragma once
// The game's screens, each a panel or overlay made by the panel manager from its collection.
// Layouts, images and texts are content; these classes add only what the screens do when
// shown and hidden and what they expose.
//
//   MainPanel               a panel without behaviour of its own
//   IngamePanel             the restart button and the "drag to move" hint
//   GameOverPanel           the retry button (the level mode binds its restart to it)
//   GameDonePanel           the next button
//   JoystickOverlay         a stick whose knob follows the player's finger while shown
//   HandOverlay             a hand pointer that follows the pointer and shows presses

#include "engine/animation/animation_controller.h"
#include "engine/core/event.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "foundation/base/ui/base_panel.h"
#include "game/events.h"

class MainPanel : public Kavel::Base::BasePanel {
  ENGINE_TYPE(MainPanel, Kavel::Base::BasePanel)
};

// The screen during play. Its restart button rebuilds the level as the game-over retry does
// (the level mode binds it), so a player who is stuck is never left with jumping off as the
// only way out. The hint shows until the first drag of the run and never comes back after it,
// also not on later levels.
class IngamePanel : public Kavel::Base::BasePanel {
  ENGINE_TYPE(IngamePanel, Kavel::Base::BasePanel)
 public:
  static void Describe(engine::TypeBuilder<IngamePanel>& t);
  engine::Ref<engine::Button> restartButton;  // none: no restart control
  engine::Ref<engine::SceneObject> hint;      // switched off for good by the first drag

  bool hintDismissed() const { return hintDismissed_; }

  void Show() override;  // switches it on and listens to InputEvent while the hint is up
  void Hide() override;

 protected:
  void OnDestroy() override;

 private:
  void OnPlayerInput(Kavel::Events::InputEvent& data);
  bool hintDismissed_ = false;
};

class GameOverPanel : public Kavel::Base::BasePanel {
  ENGINE_TYPE(GameOverPanel, Kavel::Base::BasePanel)
 public:
  static void Describe(engine::TypeBuilder<GameOverPanel>& t);
  engine::Ref<engine::Button> retryButton;
  // The retry button's click event. The button must be set.
  engine::Event<>& OnRetryClicked() { return retryButton->onClick; }
};

class GameDonePanel : public Kavel::Base::BasePanel {
  ENGINE_TYPE(GameDonePanel, Kavel::Base::BasePanel)
 public:
  static void Describe(engine::TypeBuilder<GameDonePanel>& t);
  engine::Ref<engine::Button> nextButton;
  engine::Event<>& OnNextClicked() { return nextButton->onClick; }
};

// While shown, every InputEvent puts the knob at the deflection times the rim's radius from the
// centre of its parent (the rim's centre): full deflection reaches the rim, a lifted finger
// brings it back to the centre. The stick stays where it is laid out.
class JoystickOverlay : public Kavel::Base::BasePanel {
  ENGINE_TYPE(JoystickOverlay, Kavel::Base::BasePanel)
 public:
  static void Describe(engine::TypeBuilder<JoystickOverlay>& t);
  engine::Ref<engine::Disc> rim;
  engine::Ref<engine::Disc> finger;  // the knob; moved in its parent's space

  void Show() override;  // switches it on, then listens to InputEvent (once more per showing)
  void Hide() override;  // switches it off, then stops listening (every subscription)
  void OnPlayerInput(Kavel::Events::InputEvent& data);

 protected:
  void OnDestroy() override;  // a destroyed stick leaves no listener behind on the channel
};

// A hand pointer for recordings: every frame the hand sits where the pointer is on the canvas
// plane, and its animation's "Pressed" follows the primary button. Needs a canvas that renders
// with a camera; on a canvas drawn straight onto the screen it has nothing to project with and
// only "Pressed" is kept up to date.
class HandOverlay : public Kavel::Base::BasePanel {
  ENGINE_TYPE(HandOverlay, Kavel::Base::BasePanel)
 public:
  static void Describe(engine::TypeBuilder<HandOverlay>& t);
  engine::Ref<engine::AnimationController> hand;

  engine::Camera* uiCam() const { return uiCam_.Get(); }
  engine::Canvas* uiCanvas() const { return uiCanvas_.Get(); }
  // Where the pointer meets the canvas plane in the world, as of the last frame.
  engine::Vector3 pointerWorldPoint() const { return pointerWorldPoint_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::Camera> uiCam_;
  engine::Ref<engine::Canvas> uiCanvas_;
  engine::Vector3 pointerWorldPoint_;
};
