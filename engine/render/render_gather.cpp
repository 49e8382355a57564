// Gathering what one camera draws: opaque meshes into instanced batches by mesh, shading and
// texture, transparent meshes for drawing back to front, and the world's texts, sprites and
// particles into one draw list in drawing order.
#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/render/detail/camera_stages.h"
#include "engine/render/font.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"

namespace engine::detail {
namespace {

using BatchIndex = std::map<std::pair<const Mesh*, int>, std::vector<size_t>>;  // by mesh, shading

void AddMesh(MeshRenderer& mr, const CameraView& view, SceneMeshes& meshes,
             BatchIndex& batchIndex) {
  const Mesh* mesh = mr.mesh();
  if (!mesh || mesh->indices().empty()) return;
  const Material* mat = mr.activeMaterial();
  Color color = mat ? mat->color : Color::White();
  Shading shading = mat ? mat->shading : Shading::Lit;
  const Sprite* tex = mat ? mat->texture.Get() : nullptr;
  const Matrix4x4& model = mr.transform().localToWorld();
  MeshInstance inst = MakeInstance(model, color, mr.receiveShadows, tex != nullptr);
  ++meshes.instances;
  if (mat && mat->IsTransparent()) {
    Vector3 c = mr.transform().position() - view.position;
    meshes.transparent.push_back({mat->sortOrder, Vector3::Dot(c, view.forward), mesh, tex, inst});
    return;
  }
  // Plain instances join any batch of their mesh and shading; textured ones the batch of their
  // texture, or one that has none yet.
  std::vector<Batch>& batches = meshes.batches;
  std::vector<size_t>& candidates = batchIndex[{mesh, static_cast<int>(shading)}];
  Batch* batch = nullptr;
  for (size_t i : candidates)
    if (!tex || !batches[i].texture || batches[i].texture == tex) {
      batch = &batches[i];
      break;
    }
  if (!batch) {
    candidates.push_back(batches.size());
    batch = &batches.emplace_back(Batch{mesh, shading, tex, {}});
  }
  if (tex) batch->texture = tex;
  // Shadow casters ride in the same batch; a caster flag would split batches for little gain.
  batch->instances.push_back(inst);
  Bounds b = mr.bounds();
  if (meshes.haveBounds)
    meshes.bounds.Encapsulate(b);
  else
    meshes.bounds = b, meshes.haveBounds = true;
}

// A text, sprite or particle system into the world list.
void AddFlat(Renderer& r, const CameraView& view, DrawList& world) {
  if (auto* tr = dynamic_cast<TextRenderer*>(&r)) {
    Font* font = tr->activeFont();
    if (!font->ready() || tr->text.empty()) return;
    const Transform& t = tr->transform();
    Vector3 right =
        tr->faceCamera ? view.right * t.lossyScale().x : t.TransformVector(Vector3::Right());
    Vector3 up = tr->faceCamera ? view.up * t.lossyScale().y : t.TransformVector(Vector3::Up());
    world.Text(*font, tr->text, t.position(), right, up, tr->size, tr->color, tr->alignment);
  } else if (auto* sr = dynamic_cast<SpriteRenderer*>(&r)) {
    Vector3 corners[4];
    Rect uv;
    if (!sr->Quad(view.right, view.up, corners, uv)) return;
    const Sprite* s = sr->sprite.Get() ? sr->sprite.Get() : Sprite::BuiltIn(SpriteShape::Square);
    world.Quad(corners, uv, sr->color, TextureSource::Of(s));
  } else if (auto* ps = dynamic_cast<ParticleSystem*>(&r)) {
    const Sprite* s = ps->sprite.Get() ? ps->sprite.Get() : Sprite::BuiltIn(SpriteShape::Circle);
    TextureSource tex = TextureSource::Of(s);
    for (const Particle& p : ps->particles()) {
      Vector3 right = view.right * (p.size * 0.5f), up = view.up * (p.size * 0.5f);
      Vector3 corners[4] = {p.position - right - up, p.position + right - up,
                            p.position + right + up, p.position - right + up};
      world.Quad(corners, {0, 0, 1, 1}, p.color, tex);
    }
  }
}

}  // namespace

MeshInstance MakeInstance(const Matrix4x4& model, Color color, bool receive, bool textured) {
  MeshInstance i;
  std::copy(model.m, model.m + 16, i.model);
  i.color[0] = color.r;
  i.color[1] = color.g;
  i.color[2] = color.b;
  i.color[3] = color.a;
  i.receiveShadows = receive ? 1.0f : 0.0f;
  i.textured = textured ? 1.0f : 0.0f;
  return i;
}

CameraView ViewOf(Camera& camera, Vector2 size) {
  CameraView v;
  v.camera = &camera;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &v.framebuffer);
  const Rect px = camera.PixelRect(size);
  v.x = static_cast<GLint>(std::lround(px.x));
  v.y = static_cast<GLint>(std::lround(px.y));
  v.width = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(px.width)));
  v.height = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(px.height)));
  v.viewProj = camera.ViewProjection();
  Transform& t = camera.transform();
  v.position = t.position();
  v.right = t.right();
  v.up = t.up();
  v.forward = t.forward();
  return v;
}

bool CameraView::FillsScreen(Vector2 size) const {
  return x == 0 && y == 0 && width == static_cast<GLsizei>(size.x) &&
         height == static_cast<GLsizei>(size.y);
}

void GatherScene(const RenderSystem& system, const std::vector<Renderer*>& renderers,
                 const CameraView& view, SceneMeshes& meshes, DrawList& world) {
  world.Clear();
  BatchIndex batchIndex;
  // World sprites, texts and particles blend without writing depth, so they are drawn back to
  // front: a price tag's text must land on its backing panel whatever order the renderers were
  // registered in (unregistering moves the last renderer into the freed slot).
  std::vector<std::pair<float, Renderer*>> flat;
  for (Renderer* r : renderers) {
    if (auto* mr = dynamic_cast<MeshRenderer*>(r))
      AddMesh(*mr, view, meshes, batchIndex);
    else
      flat.emplace_back(Vector3::Dot(r->transform().position() - view.position, view.forward), r);
  }
  // By sorting layer, then order within the layer, then back to front.
  std::stable_sort(flat.begin(), flat.end(), [&system](const auto& a, const auto& b) {
    int la = system.SortingLayerIndex(a.second->sortingLayerName),
        lb = system.SortingLayerIndex(b.second->sortingLayerName);
    if (la != lb) return la < lb;
    if (a.second->sortingOrder != b.second->sortingOrder)
      return a.second->sortingOrder < b.second->sortingOrder;
    return a.first > b.first;
  });
  for (auto& [distance, r] : flat) AddFlat(*r, view, world);
}

void PackInstances(RenderDevice& device, SceneMeshes& meshes) {
  // The batches of one mesh lie side by side, so the shadow pass, which needs neither shading
  // nor texture, draws each mesh once.
  std::vector<Batch>& batches = meshes.batches;
  std::map<const Mesh*, size_t> meshOrder;
  for (auto& b : batches) meshOrder.emplace(b.mesh, meshOrder.size());
  std::stable_sort(batches.begin(), batches.end(), [&](const Batch& a, const Batch& b) {
    return meshOrder[a.mesh] < meshOrder[b.mesh];
  });
  std::vector<MeshInstance> all;
  for (auto& b : batches) {
    b.first = all.size();
    all.insert(all.end(), b.instances.begin(), b.instances.end());
  }
  std::vector<TransparentItem>& transparent = meshes.transparent;
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const TransparentItem& a, const TransparentItem& b) {
                     if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
                     return a.distance > b.distance;
                   });
  for (auto& t : transparent) {
    t.first = all.size();
    all.push_back(t.instance);
  }
  device.UploadInstances(all);
}

}  // namespace engine::detail
