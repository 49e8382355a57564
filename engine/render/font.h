#pragma once
// Fonts: a TrueType file baked once into a glyph atlas (printable ASCII), and the layout of a
// line of text into glyph quads. Text is measured and laid out without any GPU, so labels can
// be tested headless.
//
//   {"asset": "Font", "file": "fonts/DejaVuSans.ttf"}
//
// A font file that is missing, not a regular file, longer than MAX_FILE_BYTES or not a
// TrueType font is a content error of the font's asset file.

#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/rect.h"
#include "engine/render/image.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::pair<const char*, TextAlignment> entries[] = {
      {"Left", TextAlignment::Left},
      {"Center", TextAlignment::Center},
      {"Right", TextAlignment::Right}};
};

struct GlyphQuad {
  Rect position;  // in text units: the line's height is `size`, y up
  Rect uv;        // in the atlas, v down from the top row
};

class Font : public Asset {
  ENGINE_TYPE(Font, Asset)
 public:
  static void Describe(TypeBuilder<Font>& t);

  static constexpr size_t MAX_FILE_BYTES = 32u << 20;  // the longest font file read

  std::string file = "fonts/DejaVuSans.ttf";  // under the content folder
  int bakeSize = 48;                          // pixel height the glyphs are baked at

  bool ready() const { return !atlas_.empty(); }
  const Image& atlas() const { return atlas_; }  // white glyphs, coverage in alpha
  uint32_t version() const { return version_; }

  // Quads for `text` with lines `size` high. The block is centred vertically on y = 0; x = 0 is
  // its left edge, centre or right edge by `alignment`. Lines break at '\n'; characters outside
  // printable ASCII show as '?'.
  std::vector<GlyphQuad> Layout(const std::string& text, float size, TextAlignment alignment) const;
  float MeasureWidth(const std::string& text, float size) const;  // the widest line

  // Bakes the bytes of a TrueType file; false with the reason in `error`.
  bool Bake(const std::string& ttfBytes, std::string& error);

  // The font shipped in the content folder, baked on first use for the current world's content.
  static Font* Default();

 protected:
  void OnEnable() override;

 private:
  struct Glyph {
    float x0, y0, x1, y1;  // quad relative to the pen, pixels, y down
    float u0, v0, u1, v1;
    float advance;
  };
  Image atlas_;
  std::vector<Glyph> glyphs_;  // for characters 32..126
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  uint32_t version_ = 0;
};

}  // namespace engine
