/*
 * Bakes a TrueType file into an RGBA atlas with per-character metrics, then measures and lays out
 * text from those metrics alone. Bake fills what MeasureWidth and Layout read; until it has
 * succeeded once they return zero or no quads. It runs when the asset is enabled, where failure
 * throws, or on the first Default() call for a content folder, where failure is logged.
 */
#include "engine/render/font.h"

#include <map>
#include <memory>

#include <stb_truetype.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {
// Glyph index is character code minus FIRST, so 'A' (65) sits at 33.
constexpr int FIRST = 32, COUNT = 95, ATLAS = 512;

// Reads `bytes` bytes, high byte first; the caller keeps at + bytes inside the string. Without the
// unsigned cast, a byte such as 0x80 could sign-extend and overwrite the higher bits.
uint32_t BigEndian(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// stb reads a font's table directory and its tables without looking at the file's length: a
// file that is not a font, or whose directory points past its end, is refused before that.
bool TablesInside(const std::string& ttf) {
  if (ttf.size() < 12) return false;
  const uint32_t tag = BigEndian(ttf, 0, 4);
  if (tag != 0x00010000 && tag != 0x74727565 /* true */ && tag != 0x4f54544f /* OTTO */)
    return false;
  const size_t tables = BigEndian(ttf, 4, 2);
  // The directory is a 12-byte header plus 16 bytes per table: 10 tables end at byte 172.
  if (12 + 16 * tables > ttf.size()) return false;
  for (size_t i = 0; i < tables; ++i) {
    // Held in 64 bits so the sum cannot wrap: 0xFFFFFFF0 + 0x20 would come out as 0x10 in 32 bits
    // and pass the test.
    const uint64_t offset = BigEndian(ttf, 12 + 16 * i + 8, 4);
    const uint64_t length = BigEndian(ttf, 12 + 16 * i + 12, 4);
    if (offset + length > ttf.size()) return false;
  }
  return true;
}
}  // namespace

void Font::Describe(TypeBuilder<Font>& t) {
  t.Field("file", &Font::file).Field("bakeSize", &Font::bakeSize);
}

// Members are written only after both failure exits, so a failed bake keeps the previous atlas,
// glyphs and version.
bool Font::Bake(const std::string& ttfBytes, std::string& error) {
  const auto* ttf = reinterpret_cast<const unsigned char*>(ttfBytes.data());
  stbtt_fontinfo info;
  if (!TablesInside(ttfBytes) || !stbtt_InitFont(&info, ttf, 0)) {
    error = "not a TrueType font";
    return false;
  }
  std::vector<unsigned char> coverage(ATLAS * ATLAS);
  std::vector<stbtt_bakedchar> baked(COUNT);
  int rows = stbtt_BakeFontBitmap(ttf, 0, static_cast<float>(bakeSize), coverage.data(), ATLAS,
                                  ATLAS, FIRST, COUNT, baked.data());
  // stb returns a positive row count only when all the glyphs fitted; zero or a negative number
  // means some were left out.
  if (rows <= 0) {
    error = "the glyphs at " + std::to_string(bakeSize) +
            " pixels do not fit the 512×512 atlas; lower bakeSize";
    return false;
  }
  int ascent, descent, gap;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(bakeSize));
  ascent_ = ascent * scale;
  // stb reports descent as negative below the baseline. Flipping it makes ascent_ + descent_ the
  // full line height in baked pixels, the divisor used for scaling text.
  descent_ = -descent * scale;
  lineGap_ = gap * scale;

  atlas_ = Image(ATLAS, ATLAS, PixelFormat::RGBA32);
  for (size_t i = 0; i < coverage.size(); ++i) {
    uint8_t* p = &atlas_.pixels[i * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = coverage[i];
  }
  glyphs_.clear();
  // Offsets are from the pen to the glyph's top left, y down. A box from x 10 to 34 with xoff 2
  // gives a quad from 2 to 26 and u from 10/512 to 34/512.
  for (auto& b : baked)
    glyphs_.push_back({b.xoff, b.yoff, b.xoff + (b.x1 - b.x0), b.yoff + (b.y1 - b.y0),
                       b.x0 / float(ATLAS), b.y0 / float(ATLAS), b.x1 / float(ATLAS),
                       b.y1 / float(ATLAS), b.xadvance});
  ++version_;
  return true;
}

float Font::MeasureWidth(const std::string& text, float size) const {
  if (!ready()) return 0;
  // Converts baked pixels to text units: at size 24 with a baked height of 48, k is 0.5 and an
  // advance of 30 moves the pen 15.
  float k = size / (ascent_ + descent_), widest = 0, pen = 0;
  for (char ch : text) {
    if (ch == '\n') {
      widest = std::max(widest, pen);
      pen = 0;
      continue;
    }
    // Works byte by byte, so a two-byte UTF-8 character counts as two '?'. Layout must substitute
    // the same way, or alignment would use the wrong width.
    int c = static_cast<unsigned char>(ch);
    if (c < FIRST || c >= FIRST + COUNT) c = '?';
    pen += glyphs_[c - FIRST].advance * k;
  }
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
  // `lines` starts with one entry, so size() - 1 cannot wrap. Three lines of size 10 with a scaled
  // gap of 2 step by 12 and make a block 34 high, with its top at 17.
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
      // A glyph without width, such as a space, adds no quad but still moves the pen. Glyph y runs
      // down and text y runs up, so y1 gives the quad's lower edge, while v0 remains the glyph's
      // top row.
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
  std::string ttf = ReadAssetFile(*this, "file", file, MAX_FILE_BYTES);
  std::string error;
  if (!Bake(ttf, error)) throw ContentError(path() + ": file: " + file + ": " + error);
}

// The static map owns the fonts, so callers must not delete the result. A font that failed to bake
// stays cached too: the error is logged once and ready() remains false.
Font* Font::Default() {
  static std::map<std::string, std::unique_ptr<Font>> fonts;  // by content folder
  World* w = World::Current();
  std::string root = w ? w->content().root().string() : std::string();
  auto& f = fonts[root];
  if (!f) {
    f = std::make_unique<Font>();
    f->SetName("Default font");
    std::string error;
    try {
      if (!f->Bake(ReadAssetFile(*f, "file", f->file, MAX_FILE_BYTES), error))
        error = f->file + ": " + error;
    } catch (const ContentError& e) {
      error = e.what();
    }
    if (!error.empty())
      Log::Error("the default font is missing: " + error +
                 " (it ships as content/fonts/DejaVuSans.ttf)");
  }
  return f.get();
}

}  // namespace engine
