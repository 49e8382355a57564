// World sprites, world text and screen overlays are drawn in batches: the draw calls do not grow
// with the number of things drawn, and each picture still lands where it was put, in order.
#include <vector>

#include "engine/render/font.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

// Draws rectangles in screen pixels, each with its own picture (none: plain colour).
class RectOverlay : public OverlayDrawer {
 public:
  struct Item {
    Rect rect;
    Color color;
    const Sprite* sprite = nullptr;
    bool glyphs = false;  // the default font's atlas instead of a sprite
  };
  std::vector<Item> items;
  int order = 0;
  void DrawOverlay(DrawList& list, Vector2) override {
    for (const Item& i : items) {
      TextureSource tex =
          i.glyphs ? TextureSource::Of(Font::Default()) : TextureSource::Of(i.sprite);
      list.Rect2D(i.rect, i.color, tex);
    }
  }
  int overlayOrder() const override { return order; }
};

Image SolidImage(int size, Color color) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) img.SetPixel(x, y, color);
  return img;
}

// The colour at a screen point (origin bottom left) of a captured picture.
Color At(const Image& picture, float x, float y) {
  return picture.GetPixel(static_cast<int>(x), picture.height - 1 - static_cast<int>(y));
}

void ExpectColor(Color got, Color want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 0.05f) << what;
  EXPECT_NEAR(got.g, want.g, 0.05f) << what;
  EXPECT_NEAR(got.b, want.b, 0.05f) << what;
}

class BatchTest : public RenderTest {
 protected:
  void TearDown() override {
    auto& render = RenderSystem::Of(world.world);
    for (RectOverlay* o : overlays_) render.RemoveOverlay(o);
    RenderTest::TearDown();
  }
  RectOverlay& Overlay(int order = 0) {
    auto& o = owned_.emplace_back(std::make_unique<RectOverlay>());
    o->order = order;
    overlays_.push_back(o.get());
    RenderSystem::Of(world.world).AddOverlay(o.get());
    return *o;
  }

 private:
  std::vector<std::unique_ptr<RectOverlay>> owned_;
  std::vector<RectOverlay*> overlays_;
};

// A town's worth of price tags (panel, icon, price) and a UI whose pictures alternate between
// sprites and glyphs: however many, one call for the world's flat things and the UI together
// when the camera fills the screen; one for each when it does not.
TEST_F(BatchTest, SpritesTextsAndOverlaysTakeOneCallWhateverTheirNumber) {
  auto& render = RenderSystem::Of(world.world);
  Camera* camera = AddCamera({0, 0, -12}, {0, 0, 0});
  Font::Default();  // baked before the tags measure their text
  const SpriteShape icons[] = {SpriteShape::Circle, SpriteShape::Check, SpriteShape::Ring};
  std::vector<SceneObject*> tags;
  auto addTag = [&](int i) {
    auto* tag = world.Object("Tag");
    tag->transform().SetPosition(
        {(i % 8) * 1.6f - 5.6f, (i / 8) * 1.2f - 3, static_cast<float>(i % 3) * 0.1f});
    auto* back = world.Object("Panel", tag)->AddComponent<SpriteRenderer>();
    back->color = {0.1f, 0.1f, 0.15f, 0.8f};
    back->size = {1.4f, 0.8f};
    auto* icon = world.Object("Icon", tag);
    icon->transform().SetLocalPosition({-0.4f, 0, -0.01f});
    auto* sprite = icon->AddComponent<SpriteRenderer>();
    sprite->sprite = Sprite::BuiltIn(icons[i % 3]);
    sprite->size = {0.4f, 0.4f};
    auto* price = world.Object("Price", tag);
    price->transform().SetLocalPosition({0.2f, 0, -0.01f});
    auto* text = price->AddComponent<TextRenderer>();
    text->text = std::to_string(10 * i);
    text->size = 0.4f;
    tags.push_back(tag);
  };
  RectOverlay& hud = Overlay();
  auto addCounter = [&](int i) {
    float x = 4.0f + (i % 10) * 15, y = 4.0f + (i / 10) * 15;
    hud.items.push_back({{x, y, 12, 12}, {0, 0, 0, 0.5f}});
    hud.items.push_back({{x, y, 6, 6}, Color::White(), Sprite::BuiltIn(SpriteShape::Circle)});
    hud.items.push_back({{x + 6, y, 6, 12}, Color::White(), nullptr, true});
  };
  struct Case {
    int count;
    Rect viewport;
    int drawCalls, overlayDrawCalls;
  };
  for (const Case& c : {Case{3, {0, 0, 1, 1}, 1, 0}, Case{40, {0, 0, 1, 1}, 1, 0},
                        Case{40, {0, 0, 0.5f, 1}, 2, 1}}) {
    SCOPED_TRACE(std::to_string(c.count) + " tags and counters, viewport width " +
                 std::to_string(c.viewport.width));
    while (static_cast<int>(tags.size()) < c.count) addTag(static_cast<int>(tags.size()));
    while (static_cast<int>(hud.items.size()) < c.count * 3)
      addCounter(static_cast<int>(hud.items.size()) / 3);
    camera->viewport = c.viewport;
    world.Frame();
    ASSERT_FALSE(Draw().empty());
    EXPECT_EQ(render.stats().drawCalls, c.drawCalls);
    EXPECT_EQ(render.stats().overlayDrawCalls, c.overlayDrawCalls);
  }
}

// The UI covers the world whether it rides along with the world's sprites (drawn depth-tested)
// or is drawn on its own: here over a wall just beyond the camera's near plane and a sprite on it.
TEST_F(BatchTest, TheUiCoversTheNearestSurface) {
  Camera* camera = AddCamera({0, 0, -0.17f}, {0, 0, 0});
  auto* wall = world.Object("Wall");
  wall->transform().SetLocalScale({20, 20, 0.1f});
  wall->AddComponent<MeshFilter>()->primitive = PrimitiveShape::Box;
  auto* unlit = world.world.content().CreateAsset<Material>();
  unlit->shading = Shading::Unlit;
  unlit->color = {0.2f, 0.3f, 0.9f, 1};
  wall->AddComponent<MeshRenderer>()->sharedMaterial = unlit;
  auto* tag = world.Object("Tag");
  tag->transform().SetPosition({0, 0, -0.06f});
  auto* sprite = tag->AddComponent<SpriteRenderer>();
  sprite->color = {0.9f, 0.2f, 0.1f, 1};
  sprite->size = {0.05f, 0.05f};
  RectOverlay& hud = Overlay();
  world.world.input().SetScreenSize({160, 120});
  for (float width : {1.0f, 0.75f}) {
    SCOPED_TRACE("viewport width " + std::to_string(width));
    camera->viewport = {0, 0, width, 1};
    Vector3 p = camera->WorldToScreenPoint(tag->transform().position());
    hud.items = {{{p.x - 4, p.y - 4, 8, 8}, {1, 1, 1, 1}}};
    world.Frame();
    Image picture = Draw();
    ASSERT_FALSE(picture.empty());
    ExpectColor(At(picture, p.x, p.y), Color::White(), "the UI");
    ExpectColor(At(picture, p.x - 8, p.y), sprite->color, "the sprite beside it");
    ExpectColor(At(picture, p.x, p.y - 35), unlit->color, "the wall below it");
  }
}

// Pictures of two sizes, more than an array first holds: every rectangle still shows its own
// picture, later rectangles cover earlier ones, and a changed picture shows its new pixels. With
// a budget so small that one frame needs more pictures than fit, the frame takes more calls and
// still looks the same.
class PictureBatchTest : public BatchTest {
 protected:
  void ExpectEveryPictureInItsPlace(int minCalls, int maxCalls) {
    auto& render = RenderSystem::Of(world.world);
    AddCamera({0, 0, -5}, {0, 0, 0}, {0.25f, 0.7f, 0.35f, 1});
    RectOverlay& over = Overlay(1);  // added first, drawn last: the higher order is on top
    RectOverlay& under = Overlay(0);
    std::vector<Sprite*> sprites;
    std::vector<Color> colors;
    for (int i = 0; i < 12; ++i) {
      colors.push_back({(i % 3) / 2.0f, ((i / 3) % 2) * 1.0f, (i / 6) * 1.0f, 1});
      sprites.push_back(world.world.content().CreateAsset<Sprite>());
      sprites.back()->SetImage(SolidImage(i % 2 ? 32 : 64, colors.back()));
      // Each rectangle is half covered by the next one.
      under.items.push_back({{10.0f + i * 10, 40, 20, 20}, Color::White(), sprites.back()});
    }
    under.items.push_back(
        {{10, 70, 20, 20}, Color::White(), nullptr, true});  // glyphs under a sprite
    under.items.push_back({{10, 70, 20, 20}, Color::White(), sprites[5]});
    under.items.push_back({{50, 80, 20, 10}, {1, 0, 0, 1}});
    over.items.push_back({{50, 80, 20, 10}, {1, 1, 1, 1}});
    world.Frame();
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE("frame " + std::to_string(pass + 1));
      Image picture = Draw();
      ASSERT_FALSE(picture.empty());
      for (int i = 0; i < 12; ++i)
        ExpectColor(At(picture, 15.0f + i * 10, 50), colors[i], "rectangle " + std::to_string(i));
      ExpectColor(At(picture, 20, 80), colors[5], "the sprite drawn over the glyphs");
      ExpectColor(At(picture, 60, 85), Color::White(), "the later overlay");
      EXPECT_GE(render.stats().drawCalls, minCalls);
      EXPECT_LE(render.stats().drawCalls, maxCalls);
      colors[3] = {1, 0.5f, 0, 1};
      sprites[3]->SetImage(SolidImage(64, colors[3]));
    }
  }
};

// Sprites of 64 and 32 pixels and the glyph atlas: three arrays, two a call.
TEST_F(PictureBatchTest, PicturesOfSeveralSizesKeepTheirPlaceAndOrder) {
  ExpectEveryPictureInItsPlace(2, 2);
}

TEST_F(PictureBatchTest, AFrameNeedingMorePicturesThanFitTakesMoreCallsAndLooksTheSame) {
  RenderSystem::Of(world.world).pictureLayerLimit = 3;
  ExpectEveryPictureInItsPlace(3, 8);
}

// Plain and textured boxes of one mesh and shading share one instanced call, and the shadow
// pass draws each mesh once whatever the shading and texture; each box keeps its own look.
TEST_F(BatchTest, PlainAndTexturedInstancesOfAMeshShareTheirCalls) {
  auto& render = RenderSystem::Of(world.world);
  auto* camera = AddCamera({0, 3, -6}, {0, 0.5f, 0});
  auto* sun = world.Object("Sun");
  sun->transform().SetRotation(Quaternion::Euler(50, 60, 0));
  sun->AddComponent<Light>();
  auto material = [&](Color color, Shading shading, Sprite* texture) {
    auto* m = world.world.content().CreateAsset<Material>();
    m->color = color;
    m->shading = shading;
    m->texture = texture;
    return m;
  };
  auto* red = world.world.content().CreateAsset<Sprite>();
  red->SetImage(SolidImage(64, {1, 0, 0, 1}));
  struct Box {
    Vector3 at;
    Material* material;
    Color seen;
  };
  const Box boxes[] = {{{-1.5f, 0.5f, 0},
                        material({0.1f, 0.9f, 0.1f, 1}, Shading::Unlit, nullptr),
                        {0.1f, 0.9f, 0.1f, 1}},
                       {{0, 0.5f, 0}, material(Color::White(), Shading::Unlit, red), {1, 0, 0, 1}},
                       {{1.5f, 0.5f, 0},
                        material({0.1f, 0.1f, 0.9f, 1}, Shading::Unlit, nullptr),
                        {0.1f, 0.1f, 0.9f, 1}}};
  for (const Box& b : boxes) {
    auto* o = world.Object("Box");
    o->transform().SetPosition(b.at);
    o->AddComponent<MeshFilter>()->primitive = PrimitiveShape::Box;
    o->AddComponent<MeshRenderer>()->sharedMaterial = b.material;
  }
  world.Frame();
  Image picture = Draw();
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(render.stats().drawCalls, 2);  // the shadow map, then the picture
  world.world.input().SetScreenSize(
      {static_cast<float>(picture.width), static_cast<float>(picture.height)});
  for (const Box& b : boxes) {
    Vector3 p = camera->WorldToScreenPoint(b.at);
    ExpectColor(At(picture, p.x, p.y), b.seen, "the box at x = " + std::to_string(b.at.x));
  }
}

}  // namespace
}  // namespace engine::testing
