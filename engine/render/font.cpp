/*
 * Bakes a TrueType file into an atlas with glyph metrics, then measures and lays out text from
 * them. Bake has to succeed first; until the font is ready, measuring gives 0 and layout gives no
 * quads. Text is handled byte by byte, so a character outside printable ASCII shows one question
 * mark for each of its UTF-8 bytes.
 */
#include "engine/render/font.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <stb_truetype.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {
// Covers codes 32 to 126. A glyph's index is its code minus FIRST, and the range must keep '?'
// because it stands in for codes outside it.
constexpr int FIRST = 32, COUNT = 95, ATLAS = 512;
}

void Font::Describe(TypeBuilder<Font>& t) {
  t.Field("file", &Font::file).Field("bakeSize", &Font::bakeSize);
}

// Members are written only after the last check has passed, so a failed bake leaves the earlier
// atlas, metrics and version as they were.
bool Font::Bake(const std::string& ttfPath, std::string& error) {
  std::ifstream in(ttfPath, std::ios::binary);
  if (!in) {
    error = "cannot read the font file " + ttfPath;
    return false;
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf.empty() ||
      !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    error = ttfPath + " is not a TrueType font";
    return false;
  }
  std::vector<unsigned char> coverage(ATLAS * ATLAS);
  std::vector<stbtt_bakedchar> baked(COUNT);
  int rows = stbtt_BakeFontBitmap(ttf.data(), 0, static_cast<float>(bakeSize), coverage.data(),
                                  ATLAS, ATLAS, FIRST, COUNT, baked.data());
  // A positive result is the first unused row; zero or less means that some glyphs found no room.
  if (rows <= 0) {
    error = "the glyphs of " + ttfPath + " at " + std::to_string(bakeSize) +
            " pixels do not fit the 512×512 atlas; lower bakeSize";
    return false;
  }
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(bakeSize));
  ascent_ = ascent * scale;
  // The library gives descent as negative below the baseline. Flipped, ascent_ + descent_ is the
  // full height at bakeSize, the divisor that scales text: baked at 32 and drawn at 16, k is 0.5.
  descent_ = -descent * scale;
  lineGap_ = gap * scale;

  atlas_ = Image(ATLAS, ATLAS, PixelFormat::RGBA32);
  for (size_t i = 0; i < coverage.size(); ++i) {
    uint8_t* p = &atlas_.pixels[i * 4];
    // White with coverage in alpha lets the vertex colour alone decide the text's colour.
    p[0] = p[1] = p[2] = 255;
    p[3] = coverage[i];
  }
  glyphs_.clear();
  for (auto& b : baked)
    glyphs_.push_back({b.xoff, b.yoff, b.xoff + (b.x1 - b.x0), b.yoff + (b.y1 - b.y0),
                       b.x0 / float(ATLAS), b.y0 / float(ATLAS), b.x1 / float(ATLAS),
                       b.y1 / float(ATLAS), b.xadvance});
  // TextureSource carries this number, which tells a new atlas from one copied earlier.
  ++version_;
  return true;
}

float Font::MeasureWidth(const std::string& text, float size) const {
  if (!ready()) return 0;
  float k = size / (ascent_ + descent_), widest = 0, pen = 0;
  for (char ch : text) {
    if (ch == '\n') {
      widest = std::max(widest, pen);
      pen = 0;
      continue;
    }
    int c = static_cast<unsigned char>(ch);
    if (c < FIRST || c >= FIRST + COUNT) c = '?';
    pen += glyphs_[c - FIRST].advance * k;
  }
  // The last line has no newline after it, so its width is compared here.
  return std::max(widest, pen);
}

std::vector<GlyphQuad> Font::Layout(const std::string& text, float size,
                                    TextAlignment alignment) const {
  std::vector<GlyphQuad> out;
  if (!ready()) return out;
  std::vector<std::string> lines(1);
  for (char ch : text) {
    if (ch == '\n')
      lines.emplace_back();
    else
      lines.back() += ch;
  }
  float k = size / (ascent_ + descent_);
  float lineStep = size + lineGap_ * k;
  // There is at least one line even for empty text, so the subtraction cannot wrap. Two lines of
  // size 10 with a scaled gap of 2 step by 12 and make a block 22 high, from 11 down to -11.
  float blockHeight = size + lineStep * (lines.size() - 1);
  float top = blockHeight * 0.5f;
  for (size_t l = 0; l < lines.size(); ++l) {
    float width = MeasureWidth(lines[l], size);
    float pen = alignment == TextAlignment::Left     ? 0
                : alignment == TextAlignment::Center ? -width * 0.5f
                                                     : -width;
    float baseline = top - l * lineStep - ascent_ * k;
    for (char ch : lines[l]) {
      int c = static_cast<unsigned char>(ch);
      if (c < FIRST || c >= FIRST + COUNT) c = '?';
      const Glyph& g = glyphs_[c - FIRST];
      // A space has no ink and gets no quad, but still moves the pen. Baked offsets run y down, so
      // y1 becomes the quad's bottom: with the baseline at 0 and k = 1, offsets -8 to 2 span -2 to
      // 8.
      if (g.x1 > g.x0)
        out.push_back({Rect::MinMaxRect(pen + g.x0 * k, baseline - g.y1 * k, pen + g.x1 * k,
                                        baseline - g.y0 * k),
                       Rect::MinMaxRect(g.u0, g.v0, g.u1, g.v1)});
      pen += g.advance * k;
    }
  }
  return out;
}

void Font::OnEnable() {
  World* w = World::Current();
  std::string full = w ? w->content().Resolve(file).string() : file;
  std::string error;
  if (!Bake(full, error)) Log::Error("Font " + path() + ": " + error);
}

// Bakes one font per content folder on first use and keeps it until the program ends. The entry
// stays even when baking fails, so the error is logged once per folder and callers still get a
// non-null font. The pointer remains owned by the map.
Font* Font::Default() {
  static std::map<std::string, std::unique_ptr<Font>> fonts;  // by content folder
  World* w = World::Current();
  std::string root = w ? w->content().root().string() : std::string();
  auto& f = fonts[root];
  if (!f) {
    f = std::make_unique<Font>();
    f->SetName("Default font");
    std::string full = w ? w->content().Resolve(f->file).string() : f->file;
    std::string error;
    if (!f->Bake(full, error))
      Log::Error("the default font is missing: " + error +
                 " (it ships as content/fonts/DejaVuSans.ttf)");
  }
  return f.get();
}

}  // namespace engine
