/*
 * Draws a sprite or plain rectangle, whole or cut down to its fill amount. The fill is held in
 * 0..1 both when set and after loading, and Draw relies on that range for its sizes and texture
 * coordinates.
 */
#include "engine/ui/screen_image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/button.h"

namespace engine {

void ScreenImage::Describe(TypeBuilder<ScreenImage>& t) {
  t.Field("sprite", &ScreenImage::sprite)
      .Field("color", &ScreenImage::color)
      .Field("fillMethod", &ScreenImage::fillMethod)
      .Field("fillFromEnd", &ScreenImage::fillFromEnd)
      .Field("fillAmount", &ScreenImage::fillAmount_)
      .OnLoaded(&ScreenImage::ClampFill);
}

void ScreenImage::SetFillAmount(float amount) {
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void ScreenImage::Draw(DrawList& list, const Rect& r, float) {
  Color c = color;
  // A button on the same object darkens the image while pressed; alpha is left alone.
  if (auto* b = GetComponent<Button>(); b && b->pressed())
    c = {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
  TextureSource tex = TextureSource::Of(sprite.Get());
  const float f = fillMethod == FillMethod::None ? 1.0f : fillAmount_;
  if (f <= 0) return;
  switch (fillMethod) {
    case FillMethod::None:
      list.Rect2D(r, c, tex);
      return;
    case FillMethod::Horizontal: {
      float w = r.width * f;
      float x = fillFromEnd ? r.x + r.width - w : r.x;
      // The texture is cut along with the rectangle, so the picture is revealed rather than
      // squeezed. A fill of 0.25 from the end on a width of 200 draws the last 50 pixels with u
      // from 0.75 to 1.
      list.Rect2D({x, r.y, w, r.height}, c, tex, {fillFromEnd ? 1 - f : 0, 0, f, 1});
      return;
    }
    case FillMethod::Vertical: {
      float h = r.height * f;
      float y = fillFromEnd ? r.y + r.height - h : r.y;
      list.Rect2D({r.x, y, r.width, h}, c, tex, {0, fillFromEnd ? 1 - f : 0, 1, f});
      return;
    }
    case FillMethod::Radial360: {
      // A fan from the centre, starting at the top, clockwise (counter-clockwise from the end),
      // its outer points on the rectangle's edge.
      const int steps = std::max(1, static_cast<int>(std::ceil(64 * f)));
      Vector2 center{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
      // Sine goes to x and cosine to y, so angle 0 points up and growing angles turn clockwise. At
      // 45 degrees both are 0.707 and k is 1.414, which gives u = v = 1, the top right corner.
      auto edge = [&](float angle) {
        float dx = std::sin(angle), dy = std::cos(angle);
        float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy));  // out to the square's edge
        float u = 0.5f + 0.5f * dx * k, v = 0.5f + 0.5f * dy * k;
        return DrawVertex{{r.x + u * r.width, r.y + v * r.height, 0}, {u, v}, c};
      };
      DrawVertex mid{{center.x, center.y, 0}, {0.5f, 0.5f}, c};
      const float total = 6.2831853f * f * (fillFromEnd ? -1.0f : 1.0f);
      // A full turn takes 64 triangles and a quarter 16. Neighbours compute their shared edge
      // point from the same expression, so no gap opens between them.
      for (int i = 0; i < steps; ++i)
        list.Triangle(mid, edge(total * i / steps), edge(total * (i + 1) / steps), tex);
      return;
    }
  }
}

}  // namespace engine
