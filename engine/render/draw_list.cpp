/*
 * Breaks rectangles, glyphs, discs and rings into a flat run of vertices, three per triangle,
 * alongside commands that each cover one unbroken range with one texture. The shapes all end in
 * Quad or Triangle, which announce their vertices to Use before appending them. Commands keep the
 * order of the calls.
 */
#include "engine/render/draw_list.h"

#include <cmath>

#include "engine/render/sprite.h"

namespace engine {

TextureSource TextureSource::Of(const Sprite* sprite) {
  if (!sprite) return {};
  return {sprite->handle(), &sprite->image(), sprite->version()};
}

TextureSource TextureSource::Of(const Font* font) {
  if (!font || !font->ready()) return {};
  return {font->handle(), &font->atlas(), font->version()};
}

// Must run before the vertices are inserted, since a new command starts at the current end. Only
// the last command is compared, so textures A, B, A make three commands; merging the two A runs
// would change what is drawn over what.
void DrawList::Use(const TextureSource& texture, size_t vertexCount) {
  if (commands_.empty() || !(commands_.back().texture == texture))
    commands_.push_back({texture, vertices_.size(), 0});
  commands_.back().count += vertexCount;
}

void DrawList::Quad(const Vector3 c[4], Rect uv, Color color, TextureSource texture) {
  Use(texture, 6);
  DrawVertex v[4] = {{c[0], {uv.x, uv.y}, color},
                     {c[1], {uv.x + uv.width, uv.y}, color},
                     {c[2], {uv.x + uv.width, uv.y + uv.height}, color},
                     {c[3], {uv.x, uv.y + uv.height}, color}};
  // Both triangles share the diagonal from corner 0 to corner 2 and keep the corners' winding. The
  // six vertices must match the count given to Use.
  vertices_.insert(vertices_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

void DrawList::Rect2D(Rect r, Color color, TextureSource texture, Rect uv) {
  Vector3 c[4] = {{r.x, r.y, 0},
                  {r.x + r.width, r.y, 0},
                  {r.x + r.width, r.y + r.height, 0},
                  {r.x, r.y + r.height, 0}};
  Quad(c, uv, color, texture);
}

void DrawList::Triangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c,
                        TextureSource texture) {
  Use(texture, 3);
  vertices_.insert(vertices_.end(), {a, b, c});
}

void DrawList::Text(const Font& font, const std::string& text, Vector3 origin, Vector3 right,
                    Vector3 up, float size, Color color, TextAlignment alignment) {
  TextureSource tex = TextureSource::Of(&font);
  // A font that is not ready lays out no quads, so nothing is added to the list.
  for (const GlyphQuad& g : font.Layout(text, size, alignment)) {
    auto at = [&](float x, float y) { return origin + right * x + up * y; };
    Vector3 c[4] = {at(g.position.x, g.position.y),
                    at(g.position.x + g.position.width, g.position.y),
                    at(g.position.x + g.position.width, g.position.y + g.position.height),
                    at(g.position.x, g.position.y + g.position.height)};
    // Atlas v runs down from the top row, texture v up from the bottom row.
    Rect uv{g.uv.x, 1.0f - (g.uv.y + g.uv.height), g.uv.width, g.uv.height};
    Quad(c, uv, color, tex);
  }
}

void DrawList::Disc(Vector2 center, float radius, float thickness, Color color, int segments) {
  const float step = 6.2831853f / segments;
  // Radius 10 with thickness 3 leaves a hole of radius 7; a thickness of 10 or more leaves none
  // and fills the disc.
  float inner = thickness > 0 ? std::max(radius - thickness, 0.0f) : 0.0f;
  for (int i = 0; i < segments; ++i) {
    float a0 = i * step, a1 = (i + 1) * step;
    Vector3 o0{center.x + std::cos(a0) * radius, center.y + std::sin(a0) * radius, 0};
    Vector3 o1{center.x + std::cos(a1) * radius, center.y + std::sin(a1) * radius, 0};
    Vector3 i0{center.x + std::cos(a0) * inner, center.y + std::sin(a0) * inner, 0};
    Vector3 i1{center.x + std::cos(a1) * inner, center.y + std::sin(a1) * inner, 0};
    Triangle({i0, {0.5f, 0.5f}, color}, {o0, {0.5f, 0.5f}, color}, {o1, {0.5f, 0.5f}, color});
    // Without a hole i0 and i1 are both the centre and this triangle would have no area. Skipping
    // it makes a disc of 48 segments 144 vertices, against 288 for a ring.
    if (inner > 0)
      Triangle({i0, {0.5f, 0.5f}, color}, {o1, {0.5f, 0.5f}, color}, {i1, {0.5f, 0.5f}, color});
  }
}

}  // namespace engine
