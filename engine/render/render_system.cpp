#include "engine/render/render_system.h"

#include "engine/core/debug_lines.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_device.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"

namespace engine {
namespace {

MeshInstance MakeInstance(const Matrix4x4& model, Color color, bool receive,
                          bool textured = false) {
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

// Instances of one mesh and shading; at most one texture among them (the plain ones ignore it).
struct Batch {
  const Mesh* mesh;
  Shading shading;
  const Sprite* texture;  // none while only plain instances joined
  std::vector<MeshInstance> instances;
  size_t first = 0;  // in the frame's instance buffer
};

struct TransparentItem {
  int sortOrder;
  float distance;
  const Mesh* mesh;
  const Sprite* texture;
  MeshInstance instance;
  size_t first = 0;
};

}  // namespace

RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem() {
  // Without a current context the GL objects cannot be released; they go with the context.
  if (!Graphics::Ready()) {
    (void)device_.release();
    (void)captureTarget_.release();
  }
}

int RenderSystem::SortingLayerIndex(const std::string& name) const {
  for (size_t i = 0; i < sortingLayers.size(); ++i)
    if (sortingLayers[i] == name) return static_cast<int>(i);
  return static_cast<int>(sortingLayers.size());
}

RenderSystem& RenderSystem::Of(World& world) {
  if (auto* s = world.GetSystem<RenderSystem>()) return *s;
  auto* s = world.AddSystem(std::make_unique<RenderSystem>());
  s->world_ = &world;
  return *s;
}

RenderSystem* RenderSystem::Find(World& world) { return world.GetSystem<RenderSystem>(); }

void RenderSystem::Register(Renderer& r) {
  if (r.system_) return;
  r.system_ = this;
  r.slot_ = renderers_.size();
  renderers_.push_back(&r);
}

void RenderSystem::Unregister(Renderer& r) {
  if (r.system_ != this) return;
  Renderer* last = renderers_.back();
  renderers_[r.slot_] = last;
  last->slot_ = r.slot_;
  renderers_.pop_back();
  r.system_ = nullptr;
}

void RenderSystem::AddOverlay(OverlayDrawer* o) {
  if (std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) overlays_.push_back(o);
}
void RenderSystem::RemoveOverlay(OverlayDrawer* o) { std::erase(overlays_, o); }

void RenderSystem::OnRender() {
  if (!autoRender || !Graphics::Ready() || !world_) return;
  RenderFrame(world_->input().screenSize());
}

void RenderSystem::RenderFrame(Vector2 size) { DrawFrame(size, nullptr); }

Image RenderSystem::Capture(int width, int height, PixelFormat format, Camera* only) {
  if (!Graphics::Ready()) {
    Log::Error("cannot capture a frame: no GL context is current (headless captures start one through EGL)");
    return {};
  }
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  if (!captureTarget_ || captureTarget_->width() != width || captureTarget_->height() != height)
    captureTarget_ = std::make_unique<RenderTarget>(width, height);
  RenderTarget& target = *captureTarget_;
  if (!target.valid()) {
    captureTarget_.reset();
    return {};
  }
  target.Bind();
  DrawFrame({static_cast<float>(width), static_cast<float>(height)}, only);
  Image image = target.ReadPixels(format);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return image;
}

void RenderSystem::DrawFrame(Vector2 size, Camera* only) {
  if (deviceFailed_ || !world_ || size.x < 1 || size.y < 1) return;
  if (!device_) {
    try {
      device_ = std::make_unique<RenderDevice>();
    } catch (const std::exception& e) {
      Log::Error(std::string("the renderer cannot start: ") + e.what());
      deviceFailed_ = true;
      return;
    }
  }
  device_->drawCalls = 0;
  device_->pictureLayerLimit = pictureLayerLimit;
  stats_ = {};
  Input& input = world_->input();
  const Vector2 savedSize = input.screenSize();
  input.SetScreenSize(size);  // cameras take their aspect and pixel rectangle from it

  std::vector<Camera*> cameras;
  if (only) {
    cameras.push_back(only);
  } else {
    for (Camera* c : world_->FindAll<Camera>())
      if (c->IsLive()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  }
  glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
  if (cameras.empty()) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(emptyBackground.r, emptyBackground.g, emptyBackground.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // All overlays go in one list, in their order. The last camera draws it with its own sprites
  // and texts when nothing comes between them; else it is drawn after the cameras.
  overlayList_.Clear();
  if (!only && !overlays_.empty()) {
    auto overlays = overlays_;
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](OverlayDrawer* a, OverlayDrawer* b) { return a->overlayOrder() < b->overlayOrder(); });
    for (OverlayDrawer* o : overlays) o->DrawOverlay(overlayList_, size);
  }
  const Matrix4x4 screen = Matrix4x4::Ortho(0, size.x, 0, size.y, -1, 1);
  bool overlaysDrawn = overlayList_.empty();
  for (size_t i = 0; i < cameras.size(); ++i)
    overlaysDrawn |= DrawCamera(*cameras[i], size,
                                i + 1 == cameras.size() && !overlaysDrawn ? &screen : nullptr);
  stats_.cameras = static_cast<int>(cameras.size());

  if (!overlaysDrawn) {
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const int before = device_->drawCalls;
    device_->DrawList(overlayList_, screen);
    stats_.overlayDrawCalls = device_->drawCalls - before;
  }
  input.SetScreenSize(savedSize);
  stats_.drawCalls = device_->drawCalls;
}

bool RenderSystem::DrawCamera(Camera& camera, Vector2 size, const Matrix4x4* overlayMatrix) {
  RenderDevice& d = *device_;
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  const Rect px = camera.PixelRect(size);
  const GLint vx = static_cast<GLint>(std::lround(px.x)), vy = static_cast<GLint>(std::lround(px.y));
  const GLsizei vw = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(px.width)));
  const GLsizei vh = std::max<GLsizei>(1, static_cast<GLsizei>(std::lround(px.height)));
  const Matrix4x4 viewProj = camera.ViewProjection();
  const Vector3 camPos = camera.transform().position(), camRight = camera.transform().right(),
                camUp = camera.transform().up(), camForward = camera.transform().forward();

  // ---- what there is to draw ----
  Light* light = nullptr;
  for (Light* l : world_->FindAll<Light>())
    if (l->IsLive()) {
      light = l;
      break;
    }
  std::map<std::pair<const Mesh*, int>, std::vector<size_t>> batchIndex;  // by mesh and shading
  std::vector<Batch> batches;
  std::vector<TransparentItem> transparent;
  DrawList& world = worldList_;
  world.Clear();
  Bounds sceneBounds;
  bool haveBounds = false;
  // World sprites, texts and particles blend without writing depth, so they are drawn back to
  // front: a price tag's text must land on its backing panel whatever order the renderers were
  // registered in (unregistering moves the last renderer into the freed slot).
  std::vector<std::pair<float, Renderer*>> flat;
  for (Renderer* r : renderers_) {
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr) {
      flat.emplace_back(Vector3::Dot(r->transform().position() - camPos, camForward), r);
      continue;
    }
    {
      const Mesh* mesh = mr->mesh();
      if (!mesh || mesh->indices().empty()) continue;
      const Material* mat = mr->activeMaterial();
      Color color = mat ? mat->color : Color::White();
      Shading shading = mat ? mat->shading : Shading::Lit;
      const Sprite* tex = mat ? mat->texture.Get() : nullptr;
      const Matrix4x4& model = mr->transform().localToWorld();
      MeshInstance inst = MakeInstance(model, color, mr->receiveShadows, tex != nullptr);
      ++stats_.meshInstances;
      if (mat && mat->IsTransparent()) {
        Vector3 c = mr->transform().position() - camPos;
        transparent.push_back({mat->sortOrder, Vector3::Dot(c, camForward), mesh, tex, inst});
        continue;
      }
      // Plain instances join any batch of their mesh and shading; textured ones the batch of
      // their texture, or one that has none yet.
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
      Bounds b = mr->bounds();
      if (haveBounds) sceneBounds.Encapsulate(b);
      else sceneBounds = b, haveBounds = true;
    }
  }
  // By sorting layer, then order within the layer, then back to front.
  std::stable_sort(flat.begin(), flat.end(), [this](const auto& a, const auto& b) {
    int la = SortingLayerIndex(a.second->sortingLayerName), lb = SortingLayerIndex(b.second->sortingLayerName);
    if (la != lb) return la < lb;
    if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
    return a.first > b.first;
  });
  for (auto& [distance, r] : flat) {
    if (auto* tr = dynamic_cast<TextRenderer*>(r)) {
      Font* font = tr->activeFont();
      if (!font->ready() || tr->text.empty()) continue;
      const Transform& t = tr->transform();
      Vector3 right = tr->faceCamera ? camRight * t.lossyScale().x : t.TransformVector(Vector3::Right());
      Vector3 up = tr->faceCamera ? camUp * t.lossyScale().y : t.TransformVector(Vector3::Up());
      world.Text(*font, tr->text, t.position(), right, up, tr->size, tr->color, tr->alignment);
    } else if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) {
      Vector3 corners[4];
      Rect uv;
      if (!sr->Quad(camRight, camUp, corners, uv)) continue;
      const Sprite* s = sr->sprite.Get() ? sr->sprite.Get() : Sprite::BuiltIn(SpriteShape::Square);
      world.Quad(corners, uv, sr->color, TextureSource::Of(s));
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
      const Sprite* s = ps->sprite.Get() ? ps->sprite.Get() : Sprite::BuiltIn(SpriteShape::Circle);
      TextureSource tex = TextureSource::Of(s);
      for (const Particle& p : ps->particles()) {
        Vector3 right = camRight * (p.size * 0.5f), up = camUp * (p.size * 0.5f);
        Vector3 corners[4] = {p.position - right - up, p.position + right - up, p.position + right + up,
                              p.position - right + up};
        world.Quad(corners, {0, 0, 1, 1}, p.color, tex);
      }
    }
  }

  // The batches of one mesh lie side by side, so the shadow pass, which needs neither shading
  // nor texture, draws each mesh once.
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
  std::stable_sort(transparent.begin(), transparent.end(), [](const TransparentItem& a, const TransparentItem& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.distance > b.distance;
  });
  for (auto& t : transparent) {
    t.first = all.size();
    all.push_back(t.instance);
  }
  d.UploadInstances(all);

  // ---- the light and its shadow map ----
  Vector3 toLight = light ? -light->transform().forward() : Vector3{-0.35f, 0.8f, -0.45f}.Normalized();
  Color lightColor = light ? light->color * light->intensity : Color{0.9f, 0.9f, 0.88f, 1};
  Color ambient = light ? light->ambient : Color{0.45f, 0.47f, 0.52f, 1};
  bool shadows = light && light->shadows && haveBounds;
  Matrix4x4 lightViewProj = Matrix4x4::Identity();
  glDisable(GL_SCISSOR_TEST);
  if (shadows) {
    float radius = std::max(sceneBounds.extents.Magnitude(), 0.5f);
    Vector3 up = std::fabs(toLight.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
    Matrix4x4 view = Matrix4x4::LookAt(sceneBounds.center + toLight * (radius * 2), sceneBounds.center, up);
    lightViewProj = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.01f, radius * 4) * view;
    int mapSize = std::clamp(light->shadowMapSize, 256, 4096);
    d.EnsureShadowMap(mapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    glViewport(0, 0, mapSize, mapSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(d.shadowProgram);
    glUniformMatrix4fv(d.Uniform(d.shadowProgram, "uViewProj"), 1, GL_FALSE, lightViewProj.m);
    for (size_t i = 0; i < batches.size();) {
      size_t end = i + 1, count = batches[i].instances.size();
      for (; end < batches.size() && batches[end].mesh == batches[i].mesh; ++end)
        count += batches[end].instances.size();
      d.DrawMeshInstances(*batches[i].mesh, batches[i].first, count);
      i = end;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }

  // ---- the camera's picture ----
  glViewport(vx, vy, vw, vh);
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(camera.background.r, camera.background.g, camera.background.b, camera.background.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // see mesh.h: outward triangles look clockwise in this world
  glDisable(GL_BLEND);

  const GLuint mp = d.meshProgram;
  glUseProgram(mp);
  glUniformMatrix4fv(d.Uniform(mp, "uViewProj"), 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(d.Uniform(mp, "uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
  glUniform3f(d.Uniform(mp, "uToLight"), toLight.x, toLight.y, toLight.z);
  glUniform3f(d.Uniform(mp, "uLightColor"), lightColor.r, lightColor.g, lightColor.b);
  glUniform3f(d.Uniform(mp, "uAmbient"), ambient.r, ambient.g, ambient.b);
  glUniform1f(d.Uniform(mp, "uShadowStrength"), light ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f);
  glUniform1i(d.Uniform(mp, "uUseShadow"), shadows ? 1 : 0);
  glUniform1f(d.Uniform(mp, "uShadowTexel"), shadows ? 1.0f / d.shadowSize : 0.0f);
  glUniform1i(d.Uniform(mp, "uTex"), 0);
  glUniform1i(d.Uniform(mp, "uShadowMap"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? d.shadowTexture : 0);
  glActiveTexture(GL_TEXTURE0);
  auto drawMesh = [&](const Mesh* mesh, Shading shading, const Sprite* tex, size_t first, size_t count) {
    glUniform1i(d.Uniform(mp, "uShading"), static_cast<int>(shading));
    glBindTexture(GL_TEXTURE_2D, d.Texture(TextureSource::Of(tex)));
    d.DrawMeshInstances(*mesh, first, count);
  };
  for (auto& b : batches) drawMesh(b.mesh, b.shading, b.texture, b.first, b.instances.size());

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // Back to front; neighbours in that order with the same mesh and texture go in one instanced
  // call, which draws its instances in order.
  for (size_t i = 0; i < transparent.size();) {
    size_t end = i + 1;
    while (end < transparent.size() && transparent[end].mesh == transparent[i].mesh &&
           transparent[end].texture == transparent[i].texture)
      ++end;
    drawMesh(transparent[i].mesh, Shading::Transparent, transparent[i].texture,
             transparent[i].first, end - i);
    i = end;
  }

  glDisable(GL_CULL_FACE);
  DebugLines* lines = world_->GetSystem<DebugLines>();
  std::vector<Outline*> outlines;
  for (Outline* outline : world_->FindAll<Outline>())
    if (outline->IsLive() && !outline->renderers.empty()) outlines.push_back(outline);
  // The screen overlays ride along when they would follow at once over the same pixels.
  const bool withOverlays =
      overlayMatrix && outlines.empty() && (!lines || lines->Visible().empty()) && vx == 0 &&
      vy == 0 && vw == static_cast<GLsizei>(size.x) && vh == static_cast<GLsizei>(size.y);
  d.DrawLists(world, viewProj, withOverlays ? &overlayList_ : nullptr,
              withOverlays ? *overlayMatrix : viewProj);

  // ---- debug lines: thin camera-facing quads; the depth-tested ones first, then those on top ----
  if (lines) {
    DrawList tested, onTop;
    const float halfWidth = 0.015f;
    for (const DebugLine& l : lines->Visible()) {
      Vector3 along = l.to - l.from;
      Vector3 mid = (l.from + l.to) * 0.5f;
      Vector3 side = Vector3::Cross(along, mid - camPos).Normalized() * halfWidth;
      if (side.SqrMagnitude() == 0) side = camRight * halfWidth;
      Vector3 corners[4] = {l.from - side, l.from + side, l.to + side, l.to - side};
      (l.depthTest ? tested : onTop).Quad(corners, {0, 0, 1, 1}, l.color);
    }
    if (!tested.empty()) d.DrawList(tested, viewProj);
    if (!onTop.empty()) {
      glDisable(GL_DEPTH_TEST);
      d.DrawList(onTop, viewProj);
      glEnable(GL_DEPTH_TEST);
    }
  }

  // ---- outlines ----
  glDisable(GL_DEPTH_TEST);
  for (Outline* outline : outlines) {
    // The mask is plain coverage, so its parts are drawn by mesh, each mesh in one call.
    std::vector<std::pair<const Mesh*, MeshInstance>> parts;
    for (auto& ref : outline->renderers) {
      auto* mr = dynamic_cast<MeshRenderer*>(ref.Get());
      if (!mr || !mr->IsLive() || !mr->mesh()) continue;
      parts.emplace_back(mr->mesh(),
                         MakeInstance(mr->transform().localToWorld(), Color::White(), false));
    }
    if (parts.empty()) continue;
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<MeshInstance> masked;
    for (auto& part : parts) masked.push_back(part.second);
    d.EnsureMask(vw, vh);
    glBindFramebuffer(GL_FRAMEBUFFER, d.maskFbo);
    glViewport(0, 0, vw, vh);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(d.maskProgram);
    glUniformMatrix4fv(d.Uniform(d.maskProgram, "uViewProj"), 1, GL_FALSE, viewProj.m);
    d.UploadInstances(masked);
    for (size_t i = 0; i < parts.size();) {
      size_t end = i + 1;
      while (end < parts.size() && parts[end].first == parts[i].first) ++end;
      d.DrawMeshInstances(*parts[i].first, i, end - i);
      i = end;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_BLEND);
    glUseProgram(d.outlineProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.maskTexture);
    glUniform1i(d.Uniform(d.outlineProgram, "uMask"), 0);
    glUniform2f(d.Uniform(d.outlineProgram, "uOrigin"), static_cast<float>(vx), static_cast<float>(vy));
    glUniform4f(d.Uniform(d.outlineProgram, "uColor"), outline->color.r, outline->color.g, outline->color.b,
                outline->color.a);
    glUniform1f(d.Uniform(d.outlineProgram, "uWidth"), std::clamp(outline->width, 0.0f, 16.0f));
    d.FullscreenTriangle();
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  return withOverlays;
}

void RegisterRenderTypes() {
  Camera::StaticType();  // drawn by this library; registered here so content can place cameras
  Mesh::StaticType();
  Material::StaticType();
  Renderer::StaticType();
  MeshFilter::StaticType();
  MeshRenderer::StaticType();
  Light::StaticType();
  Outline::StaticType();
  ParticleSystem::StaticType();
  Sprite::StaticType();
  SpriteRenderer::StaticType();
  Font::StaticType();
  TextRenderer::StaticType();
}

}  // namespace engine
