#pragma once
// Draw lists: textured, coloured triangles gathered on the CPU and drawn in a few draw calls.
// The renderer fills one per camera with world text, sprites and particles; screen UI fills one
// per canvas in screen pixels (origin bottom left, y up).

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/font.h"

namespace engine {

class Sprite;
struct Image;

struct DrawVertex {
  Vector3 position;
  Vector2 uv;
  Color color;
};

// Which picture a run of triangles samples; no image means plain white.
struct TextureSource {
  ObjectHandle owner;
  const Image* image = nullptr;
  uint32_t version = 0;
  static TextureSource Of(const Sprite* sprite);
  static TextureSource Of(const Font* font);
  bool operator==(const TextureSource& o) const { return owner == o.owner && image == o.image; }
};

class DrawList {
 public:
  struct Command {
    TextureSource texture;
    size_t first = 0;  // vertex index
    size_t count = 0;
  };

  // Corners in order: bottom left, bottom right, top right, top left. uv (0,0) is the picture's
  // bottom left.
  void Quad(const Vector3 corners[4], Rect uv, Color color, TextureSource texture = {});
  void Rect2D(Rect rect, Color color, TextureSource texture = {}, Rect uv = {0, 0, 1, 1});
  void Triangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c,
                TextureSource texture = {});
  // Text whose block is centred vertically on `origin`; `right`/`up` span one text unit.
  void Text(const Font& font, const std::string& text, Vector3 origin, Vector3 right, Vector3 up,
            float size, Color color, TextAlignment alignment);
  // A filled disc (thickness <= 0) or a ring `thickness` wide inside the radius, in the xy plane.
  void Disc(Vector2 center, float radius, float thickness, Color color, int segments = 48);

  // Fades everything added since vertex `first` (a screen group's opacity).
  void MultiplyAlpha(size_t first, float factor) {
    for (size_t i = first; i < vertices_.size(); ++i) vertices_[i].color.a *= factor;
  }

  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  const std::vector<Command>& commands() const { return commands_; }
  bool empty() const { return vertices_.empty(); }
  void Clear() {
    vertices_.clear();
    commands_.clear();
  }

 private:
  void Use(const TextureSource& texture, size_t vertexCount);
  std::vector<DrawVertex> vertices_;
  std::vector<Command> commands_;
};

}  // namespace engine
