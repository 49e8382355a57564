/*
 * Fills sprites with RGBA32 pixels, read from a PNG or drawn by formula, and works out the quad on
 * which a renderer shows them in the world. Both sources end in SetImage, which raises the
 * version, so a changed number means replaced pixels. The renderer half reads no pixels: it turns
 * the transform, size and fill into corners and matching picture coordinates.
 */
#include "engine/render/sprite.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/content.h"

namespace engine {

void Sprite::Describe(TypeBuilder<Sprite>& t) {
  t.Field("file", &Sprite::file).Field("shape", &Sprite::shape);
}

void Sprite::SetImage(Image image) {
  image_ = image.Converted(PixelFormat::RGBA32);
  ++version_;
}

void Sprite::OnEnable() {
  if (file.empty()) {
    SetImage(MakeShape(shape));
    return;
  }
  std::string error;
  auto img = DecodePng(ReadAssetFile(*this, "file", file, MAX_PNG_BYTES), &error);
  // Thrown before SetImage, so after a bad file the sprite keeps its earlier image and version.
  if (!img) throw ContentError(path() + ": file: " + file + ": " + error);
  SetImage(std::move(*img));
}

Sprite* Sprite::BuiltIn(SpriteShape shape) {
  // The map owns the sprites until the program ends, so callers must not delete the pointer; it
  // stays valid as other shapes are added.
  static std::map<SpriteShape, std::unique_ptr<Sprite>> sprites;
  auto& s = sprites[shape];
  if (!s) {
    s = std::make_unique<Sprite>();
    s->shape = shape;
    s->SetImage(MakeShape(shape));
  }
  return s.get();
}

Image Sprite::MakeShape(SpriteShape shape, int n) {
  Image img(n, n, PixelFormat::RGBA32);
  if (shape == SpriteShape::Tile) {
    // The rim darkens smoothly over its last few pixels, so it reads as an edge, not a line.
    const float rim = 0.06f, soft = 0.03f;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
        float edge = std::fmin(std::fmin(u, 1 - u), std::fmin(v, 1 - v));
        // 0 within 0.06 of an edge, 1 from 0.09 inwards. At n = 64, column 3 (0.055) gives shade
        // 0.68, column 4 (0.070) about 0.79.
        float t = std::fmax(0.0f, std::fmin(1.0f, (edge - rim) / soft));
        float shade = 0.68f + 0.32f * t;
        img.SetPixel(x, y, {shade, shade, shade, 1});
      }
    return img;
  }
  // Coverage by 4×4 supersampling keeps the edges smooth.
  auto inside = [&](float x, float y) -> bool {
    float cx = x - 0.5f, cy = y - 0.5f, r = std::sqrt(cx * cx + cy * cy);
    switch (shape) {
      case SpriteShape::Square:
        return true;
      case SpriteShape::Circle:
        return r <= 0.5f;
      case SpriteShape::Ring:
        return r <= 0.5f && r >= 0.36f;
      case SpriteShape::Tile:
        return true;
      case SpriteShape::Check: {
        // Two thick strokes: from (0.12, 0.52) down to (0.4, 0.2), then up to (0.9, 0.82); y up.
        auto segment = [&](float ax, float ay, float bx, float by) {
          float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
          // The nearest point of the stroke, held between its ends, which makes the ends round;
          // 0.09 is half the stroke's thickness.
          float t = std::fmax(0.0f, std::fmin(1.0f, (px * dx + py * dy) / (dx * dx + dy * dy)));
          float ex = px - t * dx, ey = py - t * dy;
          return std::sqrt(ex * ex + ey * ey) <= 0.09f;
        };
        return segment(0.12f, 0.52f, 0.4f, 0.2f) || segment(0.4f, 0.2f, 0.9f, 0.82f);
      }
    }
    return false;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Image rows run downwards while the shapes have y up, hence the 1 - y in the sample
      // position.
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          hits += inside((x + (sx + 0.5f) / 4) / n, 1.0f - (y + (sy + 0.5f) / 4) / n);
      // Only alpha carries the shape: 8 of 16 samples inside give white at 0.5.
      img.SetPixel(x, y, {1, 1, 1, hits / 16.0f});
    }
  return img;
}

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
  // Loading writes fillAmount_ without passing through SetFillAmount, so the range is enforced
  // once the fields are in.
  t.Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("size", &SpriteRenderer::size)
      .Field("faceCamera", &SpriteRenderer::faceCamera)
      .Field("fillAmount", &SpriteRenderer::fillAmount_)
      .OnLoaded(&SpriteRenderer::ClampFill);
}

void SpriteRenderer::SetFillAmount(float amount) {
  // NaN is caught first because clamp would let it through, and Quad's test for an empty fill
  // would miss it.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

bool SpriteRenderer::Quad(Vector3 camRight, Vector3 camUp, Vector3 corners[4], Rect& uv) const {
  // The corners and uv are left unwritten here, so callers must check the result.
  if (fillAmount_ <= 0) return false;
  const Transform& t = transform();
  Vector3 right = (faceCamera ? camRight * t.lossyScale().x : t.TransformVector(Vector3::Right())) *
                  (size.x * 0.5f);
  Vector3 up =
      (faceCamera ? camUp * t.lossyScale().y : t.TransformVector(Vector3::Up())) * (size.y * 0.5f);
  Vector3 p = t.position();
  // `right` is half the width. With a width of 2 and a fill of 0.25, the quad runs from -1 to -0.5
  // about the centre; uv is cut to the same share, so the picture is cropped, not squeezed.
  Vector3 left = p - right, end = p - right + right * (2 * fillAmount_);
  corners[0] = left - up;
  corners[1] = end - up;
  corners[2] = end + up;
  corners[3] = left + up;
  uv = {0, 0, fillAmount_, 1};
  return true;
}

Bounds SpriteRenderer::bounds() const {
  // Uses the full size whatever the fill, so the box does not shrink with a progress bar.
  return Bounds(Vector3::Zero(), {size.x, size.y, 0}).Transformed(transform().localToWorld());
}

}  // namespace engine
