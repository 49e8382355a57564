#pragma once
// World-space text (price tags, instruction counts): one or more lines in the object's xy plane,
// `size` world units per line, readable from the object's -z side (or turned towards the camera
// with faceCamera). Drawn over nothing in particular: it is depth-tested like any surface.

#include <string>

#include "engine/math/color.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"

namespace engine {

class TextRenderer : public Renderer {
  ENGINE_TYPE(TextRenderer, Renderer)
 public:
  static void Describe(TypeBuilder<TextRenderer>& t);

  std::string text;
  Ref<Font> font;  // none: the default font
  float size = 1;
  Color color = Color::White();
  TextAlignment alignment = TextAlignment::Center;
  bool faceCamera = false;

  void SetText(std::string value) { text = std::move(value); }
  Font* activeFont() const;
  Bounds bounds() const override;
};

}  // namespace engine
