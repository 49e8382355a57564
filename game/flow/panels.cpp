/*
 * Holds the behaviour of the game's panels and overlays. The in-game panel and the joystick listen
 * to player input on the central bus only while shown: Show subscribes, and Hide and OnDestroy
 * unsubscribe. The in-game panel drops its subscription early, once the first real movement has
 * dismissed the hint. The hand overlay uses no events and follows the pointer every frame.
 */
#include "game/flow/panels.h"

#include "engine/core/input.h"
#include "engine/ui/rect_layout.h"
#include "foundation/base/ui/ui_manager.h"
#include "foundation/events/central_bus.h"

using Kavel::Events::CentralBus;
using Kavel::Events::InputEvent;

void IngamePanel::Describe(engine::TypeBuilder<IngamePanel>& t) {
  t.Field("restartButton", &IngamePanel::restartButton).Field("hint", &IngamePanel::hint);
}

void IngamePanel::Show() {
  BasePanel::Show();
  // The flag outlives Hide, so once the player has moved, showing this panel again neither brings
  // the hint back nor subscribes.
  if (engine::SceneObject* h = hint.Get()) h->SetActive(!hintDismissed_);
  if (!hintDismissed_) CentralBus::Subscribe(this, &IngamePanel::OnPlayerInput, 0);
}

void IngamePanel::Hide() {
  BasePanel::Hide();
  CentralBus::Unsubscribe(this, &IngamePanel::OnPlayerInput, 0);
}

// Covers a panel destroyed while still shown, where Hide has not run and the bus would keep a
// listener to a dead object.
void IngamePanel::OnDestroy() {
  CentralBus::Unsubscribe(this, &IngamePanel::OnPlayerInput, 0);
}

void IngamePanel::OnPlayerInput(InputEvent& data) {
  if (data.input.SqrMagnitude() <= 0) return;  // a lift or a finger back on its start point
  hintDismissed_ = true;
  if (engine::SceneObject* h = hint.Get()) h->SetActive(false);
  CentralBus::Unsubscribe(this, &IngamePanel::OnPlayerInput, 0);
}

void GameOverPanel::Describe(engine::TypeBuilder<GameOverPanel>& t) {
  t.Field("retryButton", &GameOverPanel::retryButton);
}

void GameDonePanel::Describe(engine::TypeBuilder<GameDonePanel>& t) {
  t.Field("nextButton", &GameDonePanel::nextButton);
}

// ---- joystick ----------------------------------------------------------------------------------

void JoystickOverlay::Describe(engine::TypeBuilder<JoystickOverlay>& t) {
  t.Field("rim", &JoystickOverlay::rim).Field("finger", &JoystickOverlay::finger);
}

void JoystickOverlay::Show() {
  BasePanel::Show();
  // A finger held while it was hidden may have left the knob anywhere.
  if (engine::Disc* knob = finger.Get()) knob->transform().SetLocalPosition({0, 0, 0});
  CentralBus::Subscribe(this, &JoystickOverlay::OnPlayerInput, 0);
}

void JoystickOverlay::Hide() {
  BasePanel::Hide();
  CentralBus::Unsubscribe(this, &JoystickOverlay::OnPlayerInput, 0);
}

void JoystickOverlay::OnDestroy() {
  CentralBus::Unsubscribe(this, &JoystickOverlay::OnPlayerInput, 0);
}

void JoystickOverlay::OnPlayerInput(InputEvent& data) {
  engine::Disc* knob = finger.Get();
  engine::Disc* outline = rim.Get();
  if (!knob || !outline) return;
  float r = outline->radius;
  // The input scales the rim's radius with no clamping here: radius 80 and input (0.5, -1) put the
  // knob at (40, -80).
  knob->transform().SetLocalPosition({r * data.input.x, r * data.input.y, 0});
}

// ---- hand pointer ------------------------------------------------------------------------------

void HandOverlay::Describe(engine::TypeBuilder<HandOverlay>& t) {
  t.Field("hand", &HandOverlay::hand);
}

void HandOverlay::Start() {
  // The camera and canvas are fetched once; if there is no UI manager at this point, Update skips
  // the placement but still sets the pressed state.
  if (auto* ui = Kavel::Base::UiManager::Instance()) {
    uiCam_ = ui->Camera();
    uiCanvas_ = ui->Canvas();
  }
}

void HandOverlay::Update() {
  engine::AnimationController* animator = hand.Get();
  if (!animator) return;
  engine::Camera* cam = uiCam_.Get();
  engine::Canvas* canvas = uiCanvas_.Get();
  if (cam && canvas) {
    engine::Vector2 pointer = engine::Input::PointerPosition();
    pointerWorldPoint_ = cam->ScreenToWorldPoint({pointer.x, pointer.y, canvas->planeDistance});
    // Screen elements are laid out in canvas units, so the hand is placed by moving its layout
    // until its pivot (the fingertip) is under the pointer.
    engine::SceneObject& handObject = animator->sceneObject();
    engine::Rect px = canvas->pixelRect();
    float k = canvas->scaleFactor();
    // Screen pixels become canvas units: with the canvas starting at pixel 100 and a scale of 2,
    // pointer x 500 gives 200.
    engine::Vector2 target{(pointer.x - px.x) / k, (pointer.y - px.y) / k};
    engine::Rect r = canvas->RectOf(handObject);
    engine::Vector2 pivot{0.5f, 0.5f};
    if (auto* layout = handObject.GetComponent<engine::RectLayout>()) pivot = layout->pivot;
    // Where the pivot is now, in the same canvas units as the target; an object without a layout
    // uses its centre.
    engine::Vector2 at{r.x + pivot.x * r.width, r.y + pivot.y * r.height};
    engine::Vector3 local = handObject.transform().localPosition();
    // Moves by the difference instead of setting the target directly, because the local position
    // is relative to the parent and layout. A pivot at 170 with its target at 200 shifts the hand
    // by 30, and z is kept.
    handObject.transform().SetLocalPosition(
        {local.x + target.x - at.x, local.y + target.y - at.y, local.z});
  }
  animator->SetBool("Pressed", engine::Input::PointerHeld());
}
