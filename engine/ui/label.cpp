/*
 * Draws text and discs for the canvas and lists the UI types to be made known. Each Draw gets its
 * rectangle in pixels, while font size, radius and thickness stay in canvas units and are scaled
 * only at draw time.
 */
#include "engine/ui/label.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/screen_group.h"
#include "engine/ui/screen_image.h"
#include "engine/ui/ui_types.h"

namespace engine {

void Label::Describe(TypeBuilder<Label>& t) {
  t.Field("text", &Label::text)
      .Field("font", &Label::font)
      .Field("fontSize", &Label::fontSize)
      .Range(0, 1000)
      .Field("color", &Label::color)
      .Field("alignment", &Label::alignment);
}

void Label::Draw(DrawList& list, const Rect& r, float scale) {
  Font* f = font.Get() ? font.Get() : Font::Default();
  if (!f->ready() || text.empty()) return;
  // The x the text is aligned to: for a rectangle at 100 that is 400 wide, left gives 100, centre
  // 300 and right 500.
  float x = alignment == TextAlignment::Left    ? r.x
            : alignment == TextAlignment::Right ? r.x + r.width
                                                : r.x + r.width * 0.5f;
  list.Text(*f, text, {x, r.y + r.height * 0.5f, 0}, {scale, 0, 0}, {0, scale, 0}, fontSize, color,
            alignment);
}

void Disc::Describe(TypeBuilder<Disc>& t) {
  t.Field("radius", &Disc::radius)
      .Field("thickness", &Disc::thickness)
      .Field("color", &Disc::color);
}

void Disc::Draw(DrawList& list, const Rect& r, float scale) {
  list.Disc({r.x + r.width * 0.5f, r.y + r.height * 0.5f}, radius * scale, thickness * scale,
            color);
}

// The list is kept by hand, so a new reflected UI type needs a line of its own here.
void RegisterUiTypes() {
  Canvas::StaticType();
  RectLayout::StaticType();
  UiElement::StaticType();
  ScreenImage::StaticType();
  Button::StaticType();
  Label::StaticType();
  Disc::StaticType();
  ScreenGroup::StaticType();
}

}  // namespace engine
