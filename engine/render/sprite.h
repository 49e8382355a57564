#pragma once
// Sprites: small pictures (icons, check marks, discs) drawn as textured quads, in the world by
// a SpriteRenderer or on the screen by UI images. A sprite is an asset read from a PNG file or
// one of the built-in shapes:
//
//   {"asset": "Sprite", "file": "sprites/brick_icon.png"}
//   {"asset": "Sprite", "shape": "Check"}
//
// A picture file that is missing, not a regular file, longer than MAX_PNG_BYTES, larger than
// MAX_PNG_PIXELS or not a readable PNG is a content error of the sprite's asset file.

#include <string>

#include "engine/core/asset.h"
#include "engine/math/vector2.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"

namespace engine {

// Tile: white with a darker rim along its edges, opaque; as a box's texture it draws the seams
// between blocks of one colour standing side by side.
enum class SpriteShape { Square, Circle, Ring, Check, Tile };

template <>
struct EnumNames<SpriteShape> {
  static constexpr std::pair<const char*, SpriteShape> entries[] = {{"Square", SpriteShape::Square},
                                                                    {"Circle", SpriteShape::Circle},
                                                                    {"Ring", SpriteShape::Ring},
                                                                    {"Check", SpriteShape::Check},
                                                                    {"Tile", SpriteShape::Tile}};
};

class Sprite : public Asset {
  ENGINE_TYPE(Sprite, Asset)
 public:
  static void Describe(TypeBuilder<Sprite>& t);

  std::string file;                         // a PNG under the content folder, when given
  SpriteShape shape = SpriteShape::Square;  // else this built-in shape, white on clear

  const Image& image() const { return image_; }
  uint32_t version() const { return version_; }
  void SetImage(Image image);

  static Sprite* BuiltIn(SpriteShape shape);  // shared, made on first use
  static Image MakeShape(SpriteShape shape, int size = 64);

 protected:
  void OnEnable() override;

 private:
  Image image_;
  uint32_t version_ = 0;
};

// A sprite in the world: a quad of `size` world units in the object's xy plane, centred on it,
// facing the object's -z (or turned towards the camera with faceCamera). With a fill below 1
// only that share of it is drawn, from its left edge: a progress bar standing in the world.
class SpriteRenderer : public Renderer {
  ENGINE_TYPE(SpriteRenderer, Renderer)
 public:
  static void Describe(TypeBuilder<SpriteRenderer>& t);

  Ref<Sprite> sprite;  // none: a plain square
  Color color = Color::White();
  Vector2 size{1, 1};
  bool faceCamera = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1

  // The drawn quad (bottom left, bottom right, top right, top left) in world space and its
  // picture coordinates; `camRight` / `camUp` are used with faceCamera. False when nothing is
  // drawn (a fill of 0).
  bool Quad(Vector3 camRight, Vector3 camUp, Vector3 corners[4], Rect& uv) const;

  Bounds bounds() const override;

 private:
  void ClampFill() { SetFillAmount(fillAmount_); }
  float fillAmount_ = 1;
};

}  // namespace engine
