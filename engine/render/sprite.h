#pragma once
// Sprites: small pictures (icons, check marks, discs) drawn as textured quads, in the world by
// a SpriteRenderer or on the screen by UI images. A sprite is an asset read from a PNG file or
// one of the built-in shapes:
//
//   {"asset": "Sprite", "file": "sprites/brick_icon.png"}
//   {"asset": "Sprite", "shape": "Check"}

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
  static constexpr std::pair<const char*, SpriteShape> entries[] = {
      {"Square", SpriteShape::Square}, {"Circle", SpriteShape::Circle},
      {"Ring", SpriteShape::Ring}, {"Check", SpriteShape::Check}, {"Tile", SpriteShape::Tile}};
};

class Sprite : public Asset {
  ENGINE_TYPE(Sprite, Asset)
 public:
  static void Describe(TypeBuilder<Sprite>& t);

  std::string file;                       // a PNG under the content folder, when given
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
// facing the object's -z (or turned towards the camera with faceCamera).
class SpriteRenderer : public Renderer {
  ENGINE_TYPE(SpriteRenderer, Renderer)
 public:
  static void Describe(TypeBuilder<SpriteRenderer>& t);

  Ref<Sprite> sprite;  // none: a plain square
  Color color = Color::White();
  Vector2 size{1, 1};
  bool faceCamera = false;

  Bounds bounds() const override;
};

}  // namespace engine
