// Reference scenes drawn headless and compared with the committed pictures in golden/.
#include "engine/render/light.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

// Builds small scenes in the fixture's world from primitives. The helpers only add objects; a test
// must still place a camera before it draws.
class GoldenTest : public RenderTest {
 protected:
  // Each call creates a separate asset, so boxes share a material only when a test passes the same
  // pointer.
  Material* MakeMaterial(Color color, Shading shading = Shading::Lit) {
    auto* m = world.world.content().CreateAsset<Material>();
    m->color = color;
    m->shading = shading;
    return m;
  }
  // The position is set through SetPosition even when there is a parent. The renderer is returned,
  // not the object, because an Outline takes the renderers it should surround.
  MeshRenderer* Box(Vector3 position, Vector3 scale, Material* material,
                    SceneObject* parent = nullptr) {
    auto* o = world.Object("Box", parent);
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(scale);
    o->AddComponent<MeshFilter>()->primitive = PrimitiveShape::Box;
    auto* r = o->AddComponent<MeshRenderer>();
    r->sharedMaterial = material;
    return r;
  }
  void Ground() {
    auto* g = world.Object("Ground");
    g->transform().SetLocalScale({12, 1, 12});
    g->AddComponent<MeshFilter>()->primitive = PrimitiveShape::Plane;
    g->AddComponent<MeshRenderer>()->sharedMaterial = MakeMaterial({0.55f, 0.78f, 0.45f, 1});
  }
  // Only the direction is set; the light's other settings keep their defaults, so changing those
  // defaults changes the reference pictures too.
  void Sun() {
    auto* l = world.Object("Sun");
    l->transform().SetRotation(Quaternion::Euler(50, 60, 0));
    l->AddComponent<Light>();
  }
};

TEST_F(GoldenTest, LitBoxStackCastsShadows) {
  Ground();
  Sun();
  Material* red = MakeMaterial({0.9f, 0.25f, 0.2f, 1});
  Material* blue = MakeMaterial({0.25f, 0.45f, 0.9f, 1});
  // Boxes are 0.5 high and centred at 0.25, 0.75, 1.25 and 1.75, so the lowest rests on the ground
  // at y = 0 and the others touch without gaps.
  for (int i = 0; i < 4; ++i)
    Box({-0.8f, 0.25f + i * 0.5f, 0}, {1, 0.5f, 0.5f}, i % 2 ? blue : red);
  for (int i = 0; i < 2; ++i)
    Box({0.9f, 0.25f + i * 0.5f, 0.3f}, {1, 0.5f, 0.5f}, i % 2 ? red : blue);
  AddCamera({3, 4, -6}, {0, 0.8f, 0});
  ExpectGolden("lit_box_stack");
}

TEST_F(GoldenTest, BlueprintIsTranslucentAndOutlined) {
  Ground();
  Sun();
  // This box spans z from 0.1 to 1.1 and x from 0.7 to 1.7. The glass reaches x = 1 and ends at z
  // = 0.25, so seen from the camera at z = -6 the two overlap in part.
  Box({1.2f, 0.5f, 0.6f}, {1, 1, 1},
      MakeMaterial({0.95f, 0.8f, 0.3f, 1}));  // seen through the blueprint
  auto* blueprint = world.Object("Blueprint");
  auto* outline = blueprint->AddComponent<Outline>();
  outline->color = {1, 1, 1, 1};
  outline->width = 3;
  Material* glass = MakeMaterial({0.3f, 0.6f, 1, 0.35f}, Shading::Transparent);
  // Two columns centred at x = -0.5 and 0.5 and three rows make a wall of six touching boxes. All
  // use one glass material, which lets them go into one draw call.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x)
      outline->Add(Box({-0.5f + x * 1.0f, 0.25f + y * 0.5f, 0}, {1, 0.5f, 0.5f}, glass, blueprint));
  AddCamera({2, 3, -6}, {0, 0.8f, 0});
  ExpectGolden("blueprint_outline");
  // The shadow map and the opaque pass draw the ground and the box; the glass boxes, one mesh
  // seen back to front, go in one call, and so does the outline's mask; then the outline itself.
  EXPECT_EQ(RenderSystem::Of(world.world).stats().drawCalls, 2 + 2 + 1 + 1 + 1);
}

TEST_F(GoldenTest, WorldTextAndSprites) {
  auto* tag = world.Object("Price");
  auto* text = tag->AddComponent<TextRenderer>();
  text->text = "125";
  text->size = 1.2f;
  text->color = {1, 0.9f, 0.2f, 1};
  auto* row = world.Object("Row");
  row->transform().SetPosition({0, -1.3f, 0});
  auto* count = row->AddComponent<TextRenderer>();
  count->text = "3x";
  count->size = 0.8f;
  auto* check = world.Object("Check");
  check->transform().SetPosition({1.6f, -1.3f, 0});
  auto* sprite = check->AddComponent<SpriteRenderer>();
  sprite->sprite = Sprite::BuiltIn(SpriteShape::Check);
  sprite->color = {0.3f, 0.95f, 0.35f, 1};
  sprite->size = {0.8f, 0.8f};
  // The camera looks straight along z at a height between the upper text at y = 0 and the row at
  // -1.3, so both lines are in view.
  AddCamera({0, -0.4f, -5}, {0, -0.4f, 0}, {0.15f, 0.17f, 0.22f, 1});
  ExpectGolden("world_text");
}

TEST_F(GoldenTest, ParticleBurst) {
  auto* o = world.Object("Burst");
  auto* ps = o->AddComponent<ParticleSystem>();
  // A fixed seed keeps the random spread the same from run to run; without it the picture could
  // not be compared with a reference.
  ps->seed = 7;
  ps->bursts = {{0, 40}};
  ps->startSpeed = 3;
  ps->startSize = 0.25f;
  ps->startLifetime = 2;
  ps->gravity = 0.3f;
  ps->startColor = {1, 0.85f, 0.2f, 1};
  ps->endColor = {1, 0.4f, 0.1f, 0.2f};
  ps->Play();
  // Half a second is a quarter of the two-second lifetime, so the burst has spread out but its
  // particles are still alive when drawn.
  world.Seconds(0.5f);
  AddCamera({0, 0, -6}, {0, 0, 0}, {0.1f, 0.1f, 0.15f, 1});
  ExpectGolden("particle_burst");
}

// World sprites blend without depth writes: the nearer one must cover the farther one whichever
// was made first, and after a removal has reordered the renderers.
TEST_F(GoldenTest, NearerWorldSpritesCoverFartherOnesWhateverTheirOrder) {
  auto sprite = [&](const char* name, float z, Color color) {
    auto* o = world.Object(name);
    o->transform().SetPosition({0, 0, z});
    auto* s = o->AddComponent<SpriteRenderer>();
    s->color = color;
    s->size = {2, 2};
    return o;
  };
  const Color nearColor{0.1f, 0.2f, 0.95f, 1};
  // Made first so that its removal later disturbs the order of the other two. At z = 3 it is the
  // farthest from the camera at z = -5.
  auto* filler = sprite("Filler", 3, {0, 1, 0, 1});
  sprite("Near", -0.05f, nearColor);
  sprite("Far", 0.05f, {0.95f, 0.1f, 0.1f, 1});
  AddCamera({0, 0, -5}, {0, 0, 0});
  for (int pass = 0; pass < 2; ++pass) {
    Image picture = Draw();
    // All the sprites cover the middle of the picture, so one pixel tells which is on top. Blue
    // near 0.95 with red near 0.1 fits only the near sprite: the far one has these the other way
    // round, and the filler has no blue.
    Color c = picture.GetPixel(picture.width / 2, picture.height / 2);
    EXPECT_NEAR(c.b, nearColor.b, 0.1f) << "pass " << pass;
    EXPECT_NEAR(c.r, nearColor.r, 0.1f) << "pass " << pass;
    if (pass == 0) {
      Destroy(filler);  // the last renderer moves into the freed first slot
      world.Frame();
    }
  }
}

}  // namespace
}  // namespace engine::testing
