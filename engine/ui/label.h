#pragma once
// Screen text: a label centred vertically in its rectangle, aligned left, centred or right,
// `fontSize` canvas units per line.

#include <string>

#include "engine/math/color.h"
#include "engine/render/font.h"
#include "engine/ui/ui_element.h"

namespace engine {

class Label : public UiElement {
  ENGINE_TYPE(Label, UiElement)
 public:
  static void Describe(TypeBuilder<Label>& t);

  std::string text;
  Ref<Font> font;  // none: the default font
  float fontSize = 48;
  Color color = Color::White();
  TextAlignment alignment = TextAlignment::Center;

  void SetText(std::string value) { text = std::move(value); }
  void Draw(DrawList& list, const Rect& rect, float scale) override;
};

// A vector disc: filled, or a ring `thickness` wide, of `radius` canvas units, centred in its
// rectangle (the joystick's rim and knob).
class Disc : public UiElement {
  ENGINE_TYPE(Disc, UiElement)
 public:
  static void Describe(TypeBuilder<Disc>& t);

  float radius = 50;
  float thickness = 0;  // 0: filled
  Color color = Color::White();

  void Draw(DrawList& list, const Rect& rect, float scale) override;
};

}  // namespace engine
