/*
 * Lists the text renderer's loadable fields, picks its font and sizes its world-space box from the
 * measured text.
 */
#include "engine/render/text_renderer.h"

namespace engine {

void TextRenderer::Describe(TypeBuilder<TextRenderer>& t) {
  t.Field("text", &TextRenderer::text)
      .Field("font", &TextRenderer::font)
      .Field("size", &TextRenderer::size)
      .Field("color", &TextRenderer::color)
      .Field("alignment", &TextRenderer::alignment)
      .Field("faceCamera", &TextRenderer::faceCamera);
}

// Looked up on each call, so a changed or cleared font counts from the next measurement.
Font* TextRenderer::activeFont() const {
  if (Font* f = font.Get()) return f;
  return Font::Default();
}

Bounds TextRenderer::bounds() const {
  float w = activeFont()->MeasureWidth(text, size);
  return Bounds(Vector3::Zero(), {w, size, 0}).Transformed(transform().localToWorld());
}

}  // namespace engine
