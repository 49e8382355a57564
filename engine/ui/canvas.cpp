/*
 * Lays out the objects under one canvas, routes finger presses to its buttons and draws its
 * elements. Layout is computed on demand and nothing is cached: RectOf walks up to the canvas and
 * comes back down in canvas units, and PixelRectOf turns the result into screen pixels. Hit
 * testing and drawing both use that pixel rectangle, so a button is touched where it is drawn.
 * Between a finger's down and up events, pressed_ holds the button that finger took.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/screen_group.h"

namespace engine {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("renderMode", &Canvas::renderMode)
      .Field("camera", &Canvas::camera)
      .Field("planeDistance", &Canvas::planeDistance)
      .Field("referenceShortSide", &Canvas::referenceShortSide)
      .Field("sortOrder", &Canvas::sortOrder);
}

void Canvas::OnEnable() {
  World& w = World::Get();
  RenderSystem::Of(w).AddOverlay(this);
  w.input().fingerDown.AddListener(this, &Canvas::FingerDown);
  w.input().fingerUp.AddListener(this, &Canvas::FingerUp);
}

void Canvas::OnDisable() {
  World& w = World::Get();
  if (auto* r = RenderSystem::Find(w)) r->RemoveOverlay(this);
  w.input().fingerDown.RemoveListener(this, &Canvas::FingerDown);
  w.input().fingerUp.RemoveListener(this, &Canvas::FingerUp);
  // The finger-up listener is already gone, so buttons still held are released here, without a
  // click. A button destroyed in the meantime leaves an empty reference, which is skipped.
  for (auto& [finger, button] : pressed_)
    if (button) button->SetPressed(false);
  pressed_.clear();
}

Camera* Canvas::activeCamera() const {
  if (renderMode != CanvasMode::Camera) return nullptr;
  if (Camera* c = camera.Get()) return c;
  return Camera::Main();
}

Rect Canvas::pixelRect() const {
  Vector2 screen = Input::ScreenSize();
  if (Camera* c = activeCamera()) return c->PixelRect(screen);
  return {0, 0, screen.x, screen.y};
}

float Canvas::scaleFactor() const {
  Rect r = pixelRect();
  float shortSide = std::min(r.width, r.height);
  // A 1440 x 2960 picture with a reference of 1080 gives 1440 / 1080 = 1.333, so size() is 1080 x
  // 2220 units. The fallback of 1 keeps the divisions by this factor elsewhere away from zero.
  return referenceShortSide > 0 && shortSide > 0 ? shortSide / referenceShortSide : 1.0f;
}

Vector2 Canvas::size() const {
  Rect r = pixelRect();
  float k = scaleFactor();
  return {r.width / k, r.height / k};
}

Rect Canvas::RectOf(const SceneObject& object) const {
  // The recursion ends at the canvas or at an object without a parent. The canvas object's own
  // position and scale play no part in the layout.
  if (&object == &sceneObject() || !object.parent()) {
    Vector2 s = size();
    return {0, 0, s.x, s.y};
  }
  Rect parent = RectOf(*object.parent());
  const Transform& t = object.transform();
  Vector2 offset{t.localPosition().x, t.localPosition().y};
  Vector2 scale{t.localScale().x, t.localScale().y};
  if (auto* layout = object.GetComponent<RectLayout>()) return layout->Place(parent, offset, scale);
  // Scaling is about the centre: in a 1080 x 2220 parent at (0, 0), offset (100, 0) and scale 0.5
  // give centre (640, 1110), size 540 x 1110 and corner (370, 555).
  Vector2 c{parent.x + parent.width * 0.5f + offset.x, parent.y + parent.height * 0.5f + offset.y};
  Vector2 s{parent.width * scale.x, parent.height * scale.y};
  return {c.x - s.x * 0.5f, c.y - s.y * 0.5f, s.x, s.y};
}

Rect Canvas::PixelRectOf(const SceneObject& object) const {
  Rect r = RectOf(object), px = pixelRect();
  float k = scaleFactor();
  return {px.x + r.x * k, px.y + r.y * k, r.width * k, r.height * k};
}

Vector2 Canvas::ScreenPointOf(const SceneObject& object) const {
  Rect r = PixelRectOf(object);
  Vector2 pivot{0.5f, 0.5f};
  if (auto* layout = object.GetComponent<RectLayout>()) pivot = layout->pivot;
  return {r.x + pivot.x * r.width, r.y + pivot.y * r.height};
}

void Canvas::PlaceAtScreenPoint(SceneObject& object, Vector2 screen) const {
  if (&object == &sceneObject()) return;
  Vector2 at = ScreenPointOf(object);
  // Local positions are canvas units of the parent's rectangle, unscaled by the parent.
  float k = scaleFactor();
  // Only the difference between the wanted and the present point is added, so this works for any
  // anchors and pivot. With 2 pixels per unit, a point 30 pixels to the right adds 15 to x; z is
  // kept.
  Vector3 local = object.transform().localPosition();
  object.transform().SetLocalPosition(
      {local.x + (screen.x - at.x) / k, local.y + (screen.y - at.y) / k, local.z});
}

Vector3 Canvas::ScreenToCanvasPlane(Vector2 screen) const {
  if (Camera* c = activeCamera()) return c->ScreenToWorldPoint({screen.x, screen.y, planeDistance});
  return {screen.x, screen.y, 0};
}

Button* Canvas::ButtonAt(Vector2 screen) const {
  Button* hit = nullptr;
  for (Button* b : GetComponentsInChildren<Button>()) {
    if (!b->IsLive() || !b->interactable) continue;
    Rect r = PixelRectOf(b->sceneObject());
    if (screen.x >= r.x && screen.x <= r.x + r.width && screen.y >= r.y &&
        screen.y <= r.y + r.height)
      hit = b;
  }
  return hit;  // the last in hierarchy order is drawn on top
}

void Canvas::FingerDown(const Finger& finger) {
  if (!IsLive()) return;
  if (Button* b = ButtonAt(finger.screenPosition)) {
    World::Get().input().Claim(finger.index);  // a tap on a button does not also steer
    pressed_[finger.index] = b;
    b->SetPressed(true);
  }
}

void Canvas::FingerUp(const Finger& finger) {
  auto it = pressed_.find(finger.index);
  if (it == pressed_.end()) return;
  Button* b = it->second.Get();
  // The entry goes before any button code runs, because a click handler may disable this canvas,
  // which clears pressed_.
  pressed_.erase(it);
  if (!b) return;
  b->SetPressed(false);
  // The hit test is repeated at the lift point, so sliding off the button, or another button now
  // lying on top, cancels the click.
  if (IsLive() && ButtonAt(finger.screenPosition) == b) b->Click();
}

void Canvas::DrawOverlay(DrawList& list, Vector2) {
  float k = scaleFactor();
  for (UiElement* e : GetComponentsInChildren<UiElement>()) {
    if (!e->IsLive()) continue;
    float opacity = ScreenGroup::OpacityOf(e->sceneObject(), &sceneObject());
    if (opacity <= 0) continue;
    // Vertices from this index on belong to this element alone, so the fade below leaves earlier
    // elements untouched.
    size_t first = list.vertices().size();
    e->Draw(list, PixelRectOf(e->sceneObject()), k);
    if (opacity < 1) list.MultiplyAlpha(first, opacity);
  }
}

}  // namespace engine
