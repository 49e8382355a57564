#pragma once
// A canvas: the root of a screen UI. Everything below its object is laid out in canvas units
// and drawn over the cameras' pictures.
//
// Canvas units: the screen's shorter side counts `referenceShortSide` units whatever its pixel
// count, so a layout keeps its proportions on any phone, upright or sideways.
// Render modes:
//   ScreenOverlay  covers the whole screen; nothing projects onto it from the world
//   Camera         covers `camera`'s picture; it stands `planeDistance` in front of that camera,
//                  so world points meet it there (a pointer shown in the world, a burst aimed
//                  at the counter)
// Touches and clicks: a finger (the mouse is finger 0) that goes down on a button presses it;
// lifting it while still on that button clicks it. The topmost button under the finger wins, and
// the finger is claimed (Input::Claim), so it steers nothing while it is on the button. A finger
// that goes down and up within one frame clicks too.

#include <map>

#include "engine/camera/camera.h"
#include "engine/core/behaviour.h"
#include "engine/core/input.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_element.h"

namespace engine {

class Button;

enum class CanvasMode { ScreenOverlay, Camera };

template <>
struct EnumNames<CanvasMode> {
  static constexpr std::pair<const char*, CanvasMode> entries[] = {
      {"ScreenOverlay", CanvasMode::ScreenOverlay}, {"Camera", CanvasMode::Camera}};
};

class Canvas : public Behaviour, public OverlayDrawer {
  ENGINE_TYPE(Canvas, Behaviour)
 public:
  static void Describe(TypeBuilder<Canvas>& t);

  CanvasMode renderMode = CanvasMode::ScreenOverlay;
  Ref<Camera> camera;        // Camera mode; none: the main camera
  float planeDistance = 10;  // Camera mode: world units in front of the camera
  float referenceShortSide = 1080;
  int sortOrder = 0;  // canvases with a higher order draw over lower ones

  Camera* activeCamera() const;  // none in ScreenOverlay mode
  // The screen pixels it covers, and pixels per canvas unit.
  Rect pixelRect() const;
  float scaleFactor() const;
  // Its size in canvas units.
  Vector2 size() const;
  // An object's rectangle below this canvas, in canvas units (origin at the canvas's bottom
  // left) and in screen pixels.
  Rect RectOf(const SceneObject& object) const;
  Rect PixelRectOf(const SceneObject& object) const;
  // The screen point (pixels) of an object's pivot below this canvas, and the move of its local
  // position that puts the pivot on a given screen point (an element following a finger).
  // Placing assumes the parents above it are not scaled.
  Vector2 ScreenPointOf(const SceneObject& object) const;
  void PlaceAtScreenPoint(SceneObject& object, Vector2 screen) const;
  // A screen point to the world point on the canvas plane (Camera mode; the screen point at
  // depth 0 otherwise).
  Vector3 ScreenToCanvasPlane(Vector2 screen) const;

  // The topmost live, interactable button under a screen point; none when there is none.
  Button* ButtonAt(Vector2 screen) const;

  void DrawOverlay(DrawList& list, Vector2 screenSize) override;
  int overlayOrder() const override { return sortOrder; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void FingerDown(const Finger& finger);
  void FingerUp(const Finger& finger);
  std::map<int, Ref<Button>> pressed_;  // by finger
};

}  // namespace engine
